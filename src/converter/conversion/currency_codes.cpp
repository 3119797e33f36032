// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/conversion/currency_codes.h"

#include <cctype>

namespace tavimo {

namespace {

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

} // namespace

std::optional<CurrencySide> FindCurrency(std::string_view nameOrCode) {
    if (SameLetters(nameOrCode, EuroCode) || SameLetters(nameOrCode, "Euro") ||
        SameLetters(nameOrCode, "Euros")) {
        return CurrencySide{true, Real48{}, "Euro"};
    }
    const TCurrencyTable& table = FoundingCurrencies();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (SameLetters(nameOrCode, table[row].Name.view()) ||
            SameLetters(nameOrCode, CurrencyCodes[row])) {
            return CurrencySide{false, table[row].Rate, table[row].Name.str()};
        }
    }
    return std::nullopt;
}

std::string_view CurrencyCode(const CurrencySide& side) {
    if (side.IsEuro) {
        return EuroCode;
    }
    const TCurrencyTable& table = FoundingCurrencies();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].Name.view() == side.Name) {
            return CurrencyCodes[row];
        }
    }
    return "";
}

} // namespace tavimo
