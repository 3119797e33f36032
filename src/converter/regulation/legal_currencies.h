// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The currencies replaced by the euro, with the conversion rates fixed by the
// Council, each with the act that fixed it, the date of that act, the day it
// applied from, and the currency's sub-unit (ISO 4217 minor units).

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace tavimo::regulation {

struct LegalCurrency {
    std::string_view Code;     // ISO 4217 alphabetic code
    std::string_view Name;     // English name
    std::string_view RateText; // units per euro, exactly as the act writes it (six figures)
    std::uint64_t RateDigits;  // the rate as an integer: RateText without its point
    int RateScale;             // decimals of RateText: rate = RateDigits / 10^RateScale
    int MinorUnits;            // decimals of the sub-unit results are rounded to
    std::string_view Adopted;  // date of the act that fixed the rate (ISO 8601)
    std::string_view From;     // first day the rate applied
    std::string_view Act;      // the act that fixed the rate
};

// The euro itself: rate 1, cents.
const LegalCurrency& Euro();

// The 21 legacy currencies in the order they joined, the founding 11 in the
// order of the act's list.
std::span<const LegalCurrency> LegacyCurrencies();

// The euro or a legacy currency by its code, in any letter case.
const LegalCurrency* FindLegalCurrency(std::string_view code);

inline bool IsEuro(const LegalCurrency& currency) {
    return currency.Code == "EUR";
}

} // namespace tavimo::regulation
