// SPDX-License-Identifier: GPL-3.0-or-later
#include "currency_list.h"

#include "converter/regulation/legal_currencies.h"
#include "numtext/decimal_char.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tavimo::convert {
namespace {

std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) {
        text.resize(width, ' ');
    }
    return text;
}

} // namespace

// One line a currency: code, rate per euro exactly as fixed (with the
// locale's decimal separator), decimals of its sub-unit, the date the rate
// was fixed, the day it applied from, the act, and the English name. The
// window's names of the first eleven ("Deutsche Mark") are accepted too.
void ListCurrencies() {
    std::string text = "Code  Rate per euro  Decimals  Fixed       From        Act"
                       "                                   Name\n";
    auto line = [&](const regulation::LegalCurrency& currency) {
        std::string rate(currency.RateText);
        std::replace(rate.begin(), rate.end(), '.', DecimalChar);
        text += Padded(std::string(currency.Code), 6) + Padded(rate, 15) +
                Padded(std::to_string(currency.MinorUnits), 10) +
                Padded(std::string(currency.Adopted.empty() ? "-" : currency.Adopted), 12) +
                Padded(std::string(currency.From), 12) +
                Padded(std::string(currency.Act.empty() ? "-" : currency.Act), 38) +
                std::string(currency.Name) + "\n";
    };
    for (const regulation::LegalCurrency& currency : regulation::LegacyCurrencies()) {
        line(currency);
    }
    line(regulation::Euro());
    std::fwrite(text.data(), 1, text.size(), stdout);
}

} // namespace tavimo::convert
