// SPDX-License-Identifier: GPL-3.0-or-later
// Finding a currency by its name or ISO code.

#include "converter/conversion/currency_codes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace tavimo {
namespace {

TEST(CurrencyCodes, EveryRowIsFoundByNameAndByCodeInAnyCase) {
    const TCurrencyTable& table = FoundingCurrencies();
    std::set<std::string_view> seen;
    for (std::size_t row = 0; row < table.size(); ++row) {
        const std::string_view code = CurrencyCodes[row];
        EXPECT_TRUE(seen.insert(code).second) << code << " twice";
        std::string lower(code);
        for (char& c : lower) {
            c = static_cast<char>(c - 'A' + 'a');
        }
        for (const std::string& key : {std::string(code), lower, table[row].Name.str()}) {
            const std::optional<CurrencySide> side = FindCurrency(key);
            ASSERT_TRUE(side.has_value()) << key;
            EXPECT_FALSE(side->IsEuro);
            EXPECT_EQ(side->Rate, table[row].Rate) << key;
            EXPECT_EQ(side->Name, table[row].Name.str());
            EXPECT_EQ(CurrencyCode(*side), code);
        }
    }
}

TEST(CurrencyCodes, EachCodeNamesItsCurrency) {
    const std::pair<const char*, const char*> pairs[] = {
        {"FRF", "Francs FRANCAIS"},   {"BEF", "Francs BELGE"},   {"DEM", "Deutsche Mark"},
        {"ESP", "Peseta ESPAGNOL"},   {"IEP", "Livre IRLANDE"},  {"ITL", "Lire ITALIE"},
        {"LUF", "Francs LUXEMBOURG"}, {"NLG", "Florin HOLLAND"}, {"ATS", "Schill.AUTRICHE"},
        {"PTE", "Escudo PORTUGAL"},   {"FIM", "Mark FINLANDAIS"}};
    for (const auto& [code, name] : pairs) {
        const std::optional<CurrencySide> side = FindCurrency(code);
        ASSERT_TRUE(side.has_value()) << code;
        EXPECT_EQ(side->Name, name) << code;
    }
}

// The start-up currency is a row of the table, with that row's rate: the
// defaults and the table are kept apart and must not drift.
TEST(CurrencyCodes, DefaultMainCurrencyIsAFoundingRowWithItsRate) {
    const std::optional<CurrencySide> side = FindCurrency(DefaultMainLabel);
    ASSERT_TRUE(side.has_value()) << DefaultMainLabel;
    EXPECT_FALSE(side->IsEuro);
    EXPECT_EQ(side->Rate, ExtendedToReal48(DefaultMainRate));
}

TEST(CurrencyCodes, TheEuroAndUnknownNames) {
    for (const char* euro : {"EUR", "eur", "Euro", "EUROS"}) {
        const std::optional<CurrencySide> side = FindCurrency(euro);
        ASSERT_TRUE(side.has_value()) << euro;
        EXPECT_TRUE(side->IsEuro);
        EXPECT_EQ(CurrencyCode(*side), "EUR");
    }
    for (const char* unknown : {"", "Dollar", "XYZ", "DEMX", "Deutsche"}) {
        EXPECT_FALSE(FindCurrency(unknown).has_value()) << unknown;
    }
    EXPECT_EQ(CurrencyCode(CurrencySide{false, Real48{}, "Mon Franc"}), "");
}

} // namespace
} // namespace tavimo
