// SPDX-License-Identifier: GPL-3.0-or-later
// The conversion values: amounts typed in one currency as the converter shows
// them in another, in each of the three directions, with n decimals. Texts are
// written with "," as the separator.

#include "comma_separator.h"
#include "converter/conversion/amount_format.h"
#include "converter/conversion/currency_codes.h"
#include "converter/conversion/directions.h"
#include "numtext/errors.h"
#include "numtext/number_text.h"

#include <gtest/gtest.h>

#include <string>

namespace tavimo {
namespace {

class ConversionTable : public test::CommaSeparatorTest {
protected:
    static CurrencySide Side(const char* code) {
        const std::optional<CurrencySide> side = FindCurrency(code);
        EXPECT_TRUE(side.has_value()) << code;
        return side.value_or(CurrencySide{});
    }
};

struct ConversionCase {
    const char* typed;
    const char* from;
    const char* to;
    int decimals;
    const char* shown;
};

TEST_F(ConversionTable, ShowsEachAmountInTheOtherCurrency) {
    const ConversionCase cases[] = {
        // Deutsche Mark to euro: n + 4 significant digits, n decimals.
        {"100", "DEM", "EUR", 2, "51,13"},
        {"100", "DEM", "EUR", 0, "51"},
        {"100", "DEM", "EUR", 12, "51,129188119601"},
        {"1000000", "DEM", "EUR", 2, "511292,00"},
        {"10000000", "DEM", "EUR", 2, "5,11292E6"},
        {",", "DEM", "EUR", 2, "0,00"},
        {"-100", "DEM", "EUR", 2, "-51,13"},
        // French franc to euro across the decimals.
        {"1000", "FRF", "EUR", 0, "152"},
        {"1000", "FRF", "EUR", 1, "152,4"},
        {"1000", "FRF", "EUR", 2, "152,45"},
        {"1000", "FRF", "EUR", 4, "152,4490"},
        {"1000", "FRF", "EUR", 5, "152,44902"},
        {"1000", "FRF", "EUR", 12, "152,449017237466"},
        {"1234567", "FRF", "EUR", 2, "188209,00"},
        {"12345678", "FRF", "EUR", 2, "1,88209E6"},
        {"100000", "FRF", "EUR", 0, "1,524E4"},
        {"1000", "LUF", "EUR", 2, "24,79"},
        {"1000", "BEF", "EUR", 2, "24,79"},
        // Euro to a currency: the rate times the amount.
        {"100", "EUR", "DEM", 2, "195,58"},
        {"100", "EUR", "DEM", 3, "195,583"},
        {"1234567", "EUR", "FRF", 2, "8,09823E6"},
        {"100", "EUR", "FRF", 3, "655,957"},
        {"1", "EUR", "ITL", 2, "1936,27"},
        {"1", "EUR", "IEP", 6, "0,787564"},
        // Currency to currency through the unrounded euro amount: through the
        // euro text "51,129" the franc amount would be 335,384.
        {"100", "DEM", "FRF", 3, "335,385"},
        {"0", "DEM", "FRF", 2, "0,00"},
        // The euro to itself keeps the amount, in the amount format.
        {"1234,5678", "EUR", "EUR", 2, "1234,57"},
    };
    for (const ConversionCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + " " + c.from + " -> " + c.to + ", " +
                     std::to_string(c.decimals) + " decimals");
        const Extended amount = ParseReal(c.typed);
        EXPECT_EQ(FormatAmount(Convert(amount, Side(c.from), Side(c.to)), c.decimals), c.shown);
    }
}

TEST_F(ConversionTable, EachDirectionAgreesWithItsOwnCall) {
    const Real48 mark = Side("DEM").Rate;
    const Real48 franc = Side("FRF").Rate;
    const Extended amount = ParseReal("100");
    EXPECT_EQ(FormatAmount(ToEuros(amount, mark), 2), "51,13");
    EXPECT_EQ(FormatAmount(FromEuros(amount, mark), 2), "195,58");
    EXPECT_EQ(FormatAmount(BetweenCurrencies(amount, mark, franc), 3), "335,385");
    EXPECT_EQ(FormatAmount(*DestinationAmount(ToEuros(amount, mark), franc), 3), "335,385");
}

TEST_F(ConversionTable, NoDestinationWhileItsRateIsZero) {
    EXPECT_FALSE(DestinationAmount(100, Real48{}).has_value());
    // A zero exponent byte is zero whatever the other bytes hold.
    const Real48 zeroWithBits{{0, 1, 2, 3, 4, 5}};
    EXPECT_FALSE(DestinationAmount(100, zeroWithBits).has_value());
    EXPECT_TRUE(DestinationAmount(0, Side("FRF").Rate).has_value());
}

TEST_F(ConversionTable, ArithmeticFailuresCarryTheUsersMessage) {
    const CurrencySide euro = Side("EUR");
    CurrencySide zeroRate = Side("DEM");
    zeroRate.Rate = Real48{};
    const struct {
        const char* typed;
        CurrencySide from;
        CurrencySide to;
        const char* message;
    } failures[] = {
        {"100", zeroRate, euro, DivisionByZeroMessage},
        {"0", zeroRate, euro, InvalidOperationMessage},
        {"100", zeroRate, Side("FRF"), DivisionByZeroMessage},
        {"1E4931", euro, Side("ITL"), FloatOverflowMessage},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.typed);
        try {
            (void)Convert(ParseReal(f.typed), f.from, f.to);
            ADD_FAILURE() << "no FloatError";
        } catch (const FloatError& error) {
            EXPECT_EQ(error.Message(), f.message);
        }
    }
    // From euros a zero rate multiplies and gives zero.
    EXPECT_EQ(FormatAmount(Convert(ParseReal("5"), euro, zeroRate), 2), "0,00");
}

TEST_F(ConversionTable, RatesShowFiveDecimals) {
    const struct {
        const char* code;
        const char* shown;
    } rates[] = {{"DEM", "1,95583"},    {"FRF", "6,55957"},  {"IEP", "0,78756"},
                 {"ITL", "1936,27000"}, {"BEF", "40,33990"}, {"ESP", "166,38600"}};
    for (const auto& r : rates) {
        EXPECT_EQ(FormatRate(Side(r.code).Rate), r.shown) << r.code;
    }
}

} // namespace
} // namespace tavimo
