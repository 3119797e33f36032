// SPDX-License-Identifier: GPL-3.0-or-later
// The regulation's conversion: the cases people get wrong (halves, large
// amounts, credits), every currency both ways, triangulation with and
// without a rounded euro, and the refusal past the limit.

#include "converter/regulation/amount_text.h"
#include "converter/regulation/audit_causes.h"
#include "converter/regulation/legal_currencies.h"
#include "converter/regulation/regulation_rule.h"

#include <gtest/gtest.h>

#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tavimo::regulation {
namespace {

ExactAmount Read(std::string_view text) {
    ExactAmount amount;
    EXPECT_EQ(ParseAmount(text, '.', amount), AmountError::None) << text;
    return amount;
}

// "" when refused as too large.
std::string Converted(std::string_view amount, std::string_view from, std::string_view to,
                      int euroDecimals = -1) {
    const LegalCurrency* source = FindLegalCurrency(from);
    const LegalCurrency* target = FindLegalCurrency(to);
    EXPECT_TRUE(source != nullptr && target != nullptr) << from << " " << to;
    const std::optional<Int128> units =
        Convert(Read(amount), LegalConversion(*source, *target, target->MinorUnits, euroDecimals));
    if (!units) {
        return "";
    }
    char text[MaxFormattedSize];
    return std::string(text, FormatAmount(*units, target->MinorUnits, {}, text));
}

TEST(RegulationTable, EveryRateIsItsTextWithSixFiguresAndEveryCodeIsFound) {
    std::set<std::string_view> codes;
    for (const LegalCurrency& currency : LegacyCurrencies()) {
        ExactAmount rate;
        ASSERT_EQ(ParseAmount(currency.RateText, '.', rate), AmountError::None);
        // The act's text keeps trailing zeros ("340.750"): six figures exactly.
        EXPECT_GE(currency.RateDigits, 100000u) << currency.Code;
        EXPECT_LT(currency.RateDigits, 1000000u) << currency.Code;
        EXPECT_TRUE(SameValue(rate, static_cast<Int128>(currency.RateDigits), currency.RateScale))
            << currency.Code;
        EXPECT_EQ(FindLegalCurrency(currency.Code), &currency);
        EXPECT_FALSE(currency.Act.empty());
        codes.insert(currency.Code);
    }
    EXPECT_EQ(codes.size(), 21u);
    EXPECT_EQ(FindLegalCurrency("dem"), FindLegalCurrency("DEM"));
    EXPECT_EQ(FindLegalCurrency("XEU"), nullptr);
}

struct Case {
    const char* Amount;
    const char* From;
    const char* To;
    const char* Expected;
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.Amount << " " << c.From << " -> " << c.To;
}

class RegulationCases : public testing::TestWithParam<Case> {};

TEST_P(RegulationCases, GiveTheLegalResult) {
    const Case& c = GetParam();
    EXPECT_EQ(Converted(c.Amount, c.From, c.To), c.Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Known, RegulationCases,
    testing::Values(
        // Exact halves go up, away from zero; binary floating point misses them.
        Case{"500", "EUR", "DEM", "977.92"}, Case{"10.79", "LTL", "EUR", "3.13"},
        Case{"-500", "EUR", "DEM", "-977.92"}, Case{"-10.79", "LTL", "EUR", "-3.13"},
        // Large amounts keep every digit (the window shows 6 significant digits).
        Case{"100000", "DEM", "EUR", "51129.19"}, Case{"2014256.47", "DEM", "EUR", "1029872.98"},
        // Just below a half: a double rounding would give .71.
        Case{"4270221704063", "ITL", "EUR", "2205385459.70"},
        // Lire to 10^15 and the largest amount read, 20 digits.
        Case{"1000000000000000", "ITL", "EUR", "516456899089.49"},
        Case{"99999999999999999999", "ITL", "EUR", "51645689908948648.69"},
        // No sub-unit: whole lire, whole francs.
        Case{"1", "EUR", "ITL", "1936"}, Case{"0.5", "EUR", "BEF", "20"},
        Case{"0.004", "EUR", "DEM", "0.01"}, Case{"-0.001", "DEM", "EUR", "0.00"},
        Case{"0", "DEM", "EUR", "0.00"}, Case{"12.345", "EUR", "EUR", "12.35"}));

TEST(Regulation, EveryCurrencyBothWaysRoundTripsItsRate) {
    // One euro is exactly the rate, and the rate converts back to one euro.
    for (const LegalCurrency& currency : LegacyCurrencies()) {
        ExactAmount rate;
        ASSERT_EQ(ParseAmount(currency.RateText, '.', rate), AmountError::None);
        const Conversion out = LegalConversion(Euro(), currency, 6);
        EXPECT_EQ(Convert({1, 0}, out), static_cast<Int128>(currency.RateDigits) *
                                            static_cast<Int128>(PowerOfTen(6 - currency.RateScale)))
            << currency.Code;
        const Conversion in = LegalConversion(currency, Euro(), 2);
        EXPECT_EQ(Convert(rate, in), Int128(100)) << currency.Code;
        // A thousand units to euros and back lands within half a sub-unit
        // times the rate of the sub-unit, never far off.
        const std::optional<Int128> cents =
            Convert({1000, 0}, LegalConversion(currency, Euro(), 2));
        ASSERT_TRUE(cents.has_value());
        const std::optional<Int128> back =
            Convert({*cents, 2}, LegalConversion(Euro(), currency, currency.MinorUnits));
        ASSERT_TRUE(back.has_value());
        const Int128 expected = 1000 * static_cast<Int128>(PowerOfTen(currency.MinorUnits));
        const Int128 slack = static_cast<Int128>(currency.RateDigits) *
                                 static_cast<Int128>(PowerOfTen(currency.MinorUnits)) /
                                 static_cast<Int128>(PowerOfTen(currency.RateScale)) / 200 +
                             1;
        EXPECT_LE(*back - expected, slack) << currency.Code;
        EXPECT_GE(*back - expected, -slack) << currency.Code;
    }
}

TEST(Regulation, TriangulationUsesTheExactEuroUnlessToldToRoundIt) {
    // 10587.57 DEM is 5413.3552... euros: the exact value gives ...17 FRF,
    // the euro rounded to 5413.355 gives ...18.
    EXPECT_EQ(Converted("10587.57", "DEM", "FRF"), "35509.17");
    EXPECT_EQ(Converted("10587.57", "DEM", "FRF", 3), "35509.18");
    EXPECT_EQ(Converted("75412.09", "DEM", "FRF"), "252921.21");
    EXPECT_EQ(Converted("75412.09", "DEM", "FRF", 3), "252921.20");
    EXPECT_EQ(Converted("-75412.09", "DEM", "FRF", 3), "-252921.20");
}

TEST(Regulation, EveryAmountWithinTheReaderLimitsConvertsBetweenAnyTwoCurrencies) {
    // The largest amount read, with the most decimals a sub-unit or a rounded
    // euro may have here, still fits: the limit is the reader's, and no
    // conversion past it is ever wrapped around.
    std::vector<const LegalCurrency*> all{&Euro()};
    for (const LegalCurrency& currency : LegacyCurrencies()) {
        all.push_back(&currency);
    }
    const ExactAmount largest = Read("-99999999999999999999");
    for (const LegalCurrency* from : all) {
        for (const LegalCurrency* to : all) {
            for (const int euroDecimals : {-1, MaxEuroDecimals}) {
                EXPECT_TRUE(
                    Convert(largest, LegalConversion(*from, *to, MaxMinorUnits, euroDecimals)))
                    << from->Code << " " << to->Code;
            }
        }
    }
    ExactAmount amount;
    EXPECT_EQ(ParseAmount("100000000000000000000", '.', amount), AmountError::TooManyDigits);
    // Past 128 bits an intermediate is refused, not wrapped.
    EXPECT_FALSE(ScaleRounded({1, 0}, PowerOfTen(38), PowerOfTen(38), 1, Rounding::TowardZero));
}

} // namespace
} // namespace tavimo::regulation
