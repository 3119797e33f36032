// SPDX-License-Identifier: GPL-3.0-or-later
// ParseReal and ParseInteger: accepted texts, refused texts with their
// messages, and the floating-point environment around ParseReal.

#include "numtext/errors.h"
#include "numtext/number_text.h"
#include "separator_fixture.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

namespace tavimo {
namespace {

using test::SeparatorName;
using test::SeparatorTest;

class ParseTest : public SeparatorTest {};

struct RealCase {
    const char* text;
    Extended expected;
};

TEST_P(ParseTest, RealAcceptedTexts) {
    const RealCase cases[] = {
        {",", 0.0L},
        {"1,", 1.0L},
        {"1,5E", 1.5L},
        {"1,5e+1", 15.0L},
        {"  +1,5E2  ", 150.0L},
        {"-2", -2.0L},
        {",25", 0.25L},
        {"1E-2", 0.01L},
        {"0012,50", 12.5L},
        {"1E-4999", 0.0L},
        {"0E4999", 0.0L},
        {"12345678901234567890", 12345678901234567890.0L},
        {"0,00000000000000000000000000000001", 1e-32L},
    };
    for (const auto& c : cases) {
        const std::string text = WithSeparator(c.text);
        EXPECT_EQ(ParseReal(text), c.expected) << text;
    }
    const Extended negative_zero = ParseReal(WithSeparator("-,"));
    EXPECT_EQ(negative_zero, 0.0L);
    EXPECT_TRUE(std::signbit(negative_zero));
    EXPECT_EQ(FormatGeneral(negative_zero), "0");
}

// Runs the division or multiplication at run time, as ParseReal does.
Extended Step(Extended value) {
    volatile Extended held = value;
    return held;
}

TEST_P(ParseTest, RealFollowsTheStepwiseScaling) {
    // K = -600: divided by T(24), T(64), T(512), rounding after each step.
    EXPECT_EQ(ParseReal("7E-600"), Step(Step(Step(7.0L) / 1e24L) / 1e64L) / 1e512L);
    // K = 1100: T(12), T(64), T(1024).
    EXPECT_EQ(ParseReal("3E1100"), Step(Step(Step(3.0L) * 1e12L) * 1e64L) * 1e1024L);
    // K = 499: T(19), T(480).
    EXPECT_EQ(ParseReal("1e0499"), Step(Step(1.0L) * 1e19L) * 1e480L);
    // A subnormal result is taken as it comes out.
    const Extended subnormal = ParseReal(WithSeparator("1,5E-4940"));
    EXPECT_EQ(subnormal, Step(Step(Step(15.0L) / 1e13L) / 1e320L) / 1e4608L);
    EXPECT_GT(subnormal, 0.0L);
    EXPECT_LT(subnormal, std::ldexp(1.0L, -16382));
    // M = 10^4121 and K = -5120 gives 0, though the quotient would be 1E-999.
    const std::string big =
        "1" + std::string(4000, '0') + std::string(1, DecimalChar) + std::string(121, '0');
    EXPECT_EQ(ParseReal(big + "E-4999"), 0.0L);
    EXPECT_GT(ParseReal(big + "E-4998"), 0.0L);
}

TEST_P(ParseTest, ExponentReadingStopsAt500) {
    // "E05001": 0, 5, 50, 500 stops; the "1" after it makes the text invalid.
    EXPECT_THROW(ParseReal("1E05001"), ConversionError);
    EXPECT_THROW(ParseReal("1E-50000"), ConversionError);
    EXPECT_EQ(ParseReal("1E-4999"), 0.0L);              // underflows to zero
    EXPECT_THROW(ParseReal("1E4999"), ConversionError); // beyond the extended range
}

TEST_P(ParseTest, RealRefusedTextsKeepTheTextInTheMessage) {
    const std::string other_separator(1, DecimalChar == ',' ? '.' : ',');
    const std::string refused[] = {
        "-",
        "E5",
        "1 000",
        WithSeparator("1,5 x"),
        "",
        " ",
        "+-1",
        WithSeparator("1,,5"),
        WithSeparator("1,5,"),
        "\t1",
        "1\t",
        "1E+-5",
        "0x10",
        "1e5e",
        WithSeparator("1,5") + std::string(1, '\0'),
        other_separator + "5",
        "1" + other_separator + "5",
        "9" + std::string(5000, '9'), // M leaves the extended range
    };
    for (const auto& input : refused) {
        try {
            ParseReal(input);
            ADD_FAILURE() << "accepted '" << input << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Message(), "'" + input + "' is not a valid floating point value");
        }
    }
    try {
        ParseReal("");
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'' is not a valid floating point value");
    }
}

TEST_P(ParseTest, RealRestoresTheCallersFlags) {
    std::feclearexcept(FE_ALL_EXCEPT);
    std::feraiseexcept(FE_DIVBYZERO);
    EXPECT_THROW(ParseReal("1E4999"), ConversionError);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO);
    EXPECT_EQ(ParseReal("1E-4940"), 1e-4940L);
    EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), FE_DIVBYZERO);
    std::feclearexcept(FE_ALL_EXCEPT);
}

INSTANTIATE_TEST_SUITE_P(Separators, ParseTest, ::testing::Values(',', '.'), SeparatorName);

TEST(ParseInteger, AcceptedTexts) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"7", 7},
        {" 12", 12},
        {"+5", 5},
        {"$1F", 31},
        {"$ff", 255},
        {"-2147483648", -2147483647 - 1},
        {"2147483647", 2147483647},
        {"$FFFFFFFF", -1},
        {"$7fffffff", 2147483647},
        {"  $0000000000012", 0x12},
        {"-0", 0},
        {"000000000000000000042", 42},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(ParseInteger(text), expected) << text;
    }
}

TEST(ParseInteger, RefusedTextsKeepTheTextInTheMessage) {
    const char* refused[] = {"12 ",        "-$1", "+",    "-",           " ",   "2147483648",
                             "$100000000", "a",   "",     "-2147483649", "$",   "$G",
                             "1.0",        "1,0", "0x1F", "\t1",         "+-1", "1e3"};
    for (const char* text : refused) {
        try {
            ParseInteger(text);
            ADD_FAILURE() << "accepted '" << text << "'";
        } catch (const ConversionError& e) {
            EXPECT_EQ(e.Message(), std::string("'") + text + "' is not a valid integer value");
        }
    }
    try {
        ParseInteger("a");
        ADD_FAILURE();
    } catch (const ConversionError& e) {
        EXPECT_STREQ(e.what(), "'a' is not a valid integer value");
    }
}

TEST(ParseInteger, OfTheOneCharacterTextsOnlyDigitsAreValid) {
    for (int c = 0; c < 256; ++c) {
        const std::string text(1, static_cast<char>(c));
        const bool digit = c >= '0' && c <= '9';
        if (digit) {
            EXPECT_EQ(ParseInteger(text), c - '0');
        } else {
            EXPECT_THROW(ParseInteger(text), ConversionError) << c;
        }
    }
}

} // namespace
} // namespace tavimo
