// SPDX-License-Identifier: GPL-3.0-or-later
// FormatFixed and FormatGeneral on the worked examples, with "," and "."
// as the separator.

#include "numtext/number_text.h"
#include "numtext/real48.h"
#include "separator_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace tavimo {
namespace {

using test::SeparatorName;
using test::SeparatorTest;

class FormatTest : public SeparatorTest {
protected:
    // An amount as the user typed it.
    static Extended Amount(const char* text) { return ParseReal(WithSeparator(text)); }
    // A rate as the converter holds it: the Real48 of its decimal text.
    static Extended Rate(const char* text) {
        return Real48ToExtended(ExtendedToReal48(Amount(text)));
    }
};

struct FixedCase {
    Extended value;
    int precision;
    int decimals;
    const char* expected;
};

TEST_P(FormatTest, FixedWorkedExamples) {
    const FixedCase cases[] = {
        // The significant digits of a rate: the sixth decimal falls away.
        {Rate("0,787564"), 7, 5, "0,78756"},
        // (6, 2): the precision bounds the significant digits.
        {Amount("12345,678"), 6, 2, "12345,70"},
        {Amount("9,9999"), 6, 2, "10,00"},
        {Amount("1000000"), 6, 2, "1E6"},
        {Amount("999999,4"), 6, 2, "999999,00"},
        {Amount("999999,6"), 6, 2, "1E6"},
        {Amount("99999,996"), 6, 2, "100000,00"},
        {Amount("0,125"), 6, 2, "0,13"},
        {Amount("1,005"), 6, 2, "1,01"},
        {Amount("0,005"), 6, 2, "0,01"},
        {Amount("0,004"), 6, 2, "0,00"},
        {Amount("-0,004"), 6, 2, "-0,00"},
        {Amount("-0,0004"), 6, 2, "0,00"},
        {0.0L, 6, 2, "0,00"},
        {-0.0L, 6, 2, "0,00"},
        // Precision and decimals at and beyond their limits.
        {Amount("0,6"), 4, 0, "1"},
        {Amount("0,4"), 4, 0, "0"},
        {Rate("1,95583"), 1, 5, "2,00000"},
        {Amount("1,5"), 1, 2, "1,50"},
        {Amount("1,5"), -3, 2, "1,50"},
        {1.0L / 3, 18, 18, "0,333333333333333333"},
        {Amount("123,456"), 18, 18, "123,456000000000000000"},
        {Amount("123,456"), 30, 25, "123,456000000000000000"},
        // Values below the normal range have the zero form.
        {std::ldexp(1.0L, -16400), 6, 2, "0,00"},
        {-std::ldexp(1.0L, -16400), 18, 18, "0,000000000000000000"},
        // Many leading zeros after the separator, cut to exactly 18 decimals.
        {Amount("1,23456789E-10"), 18, 25, "0,000000000123456789"},
        {Amount("-1,5E-7"), 18, 4, "0,0000"},
        {Amount("1,5E-7"), 2, 2, "0,00"},
        {Amount("123,456"), 6, 0, "123"},
        {Amount("-123,456"), 6, -1, "-120"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFixed(c.value, c.precision, c.decimals), WithSeparator(c.expected))
            << c.expected << " (" << c.precision << ", " << c.decimals << ")";
    }
}

TEST_P(FormatTest, ExponentNotation) {
    EXPECT_EQ(FormatFixed(Amount("1,5E20"), 6, 2), WithSeparator("1,5E20"));
    EXPECT_EQ(FormatFixed(Amount("-1,234567E300"), 4, 0), WithSeparator("-1,235E300"));
    EXPECT_EQ(FormatFixed(Amount("1E4000"), 18, 0), "1E4000");
    EXPECT_EQ(FormatGeneral(Amount("1,5E-7")), WithSeparator("1,5E-7"));
    EXPECT_EQ(FormatGeneral(std::ldexp(1.0L, -16382)), WithSeparator("3,36210314311209E-4932"));
    EXPECT_EQ(FormatGeneral(-std::ldexp(1.0L, 16383)), WithSeparator("-5,94865747678616E4931"));
}

struct GeneralCase {
    Extended value;
    const char* expected;
};

TEST_P(FormatTest, GeneralWorkedExamples) {
    const GeneralCase cases[] = {
        {1.95583L, "1,95583"},
        {Rate("1,95583"), "1,95583000000079"},
        {Rate("6,55957"), "6,55956999999762"},
        {0.0L, "0"},
        {Amount("0,0001"), "0,0001"},
        {Amount("0,00001"), "1E-5"},
        {Amount("999999999999999"), "999999999999999"},
        {1e15L, "1E15"},
        {Amount("123456789012345678"), "1,23456789012346E17"},
        {Amount("-0,5"), "-0,5"},
        {Amount("-,"), "0"},
        {Amount("100"), "100"},
        {Amount("123456789012345"), "123456789012345"},
        {Amount("1234567890123456"), "1,23456789012346E15"},
        {Amount("0,000123456789012345678"), "0,000123456789012346"},
        {Amount("9,999999999999999"), "10"},
        {Amount("-12,5"), "-12,5"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatGeneral(c.value), WithSeparator(c.expected)) << c.expected;
    }
}

TEST_P(FormatTest, NonFiniteValuesAreNamed) {
    EXPECT_EQ(FormatGeneral(HUGE_VALL), "INF");
    EXPECT_EQ(FormatFixed(-HUGE_VALL, 6, 2), "-INF");
    EXPECT_EQ(FormatGeneral(std::nanl("")), "NAN");
}

INSTANTIATE_TEST_SUITE_P(Separators, FormatTest, ::testing::Values(',', '.'), SeparatorName);

} // namespace
} // namespace tavimo
