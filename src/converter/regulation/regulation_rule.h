// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Conversion by the rules of Council Regulation (EC) No 1103/97, articles 4
// and 5:
// - the rate is the six-figure rate as fixed, used exactly, never rounded
//   or cut, and never inverted: into euros an amount is divided by it, out
//   of euros multiplied by it;
// - between two national currencies the amount goes through its euro value,
//   which may be rounded to no fewer than three decimals; by default it is
//   not rounded at all: the euro value is kept as the exact fraction
//   amount / rate, so the result is amount * toRate / fromRate rounded once
//   (rounding it to six or more decimals first would be a second rounding);
// - the result is rounded to the target currency's sub-unit, a half away
//   from zero, so a negative amount (a credit) mirrors its positive.
// Everything is integer arithmetic on 128 bits; an amount within the reader's
// limits (exact_amount.h) always fits, and anything that would not is
// refused, never wrapped.

#include "converter/regulation/exact_amount.h"
#include "converter/regulation/legal_currencies.h"

#include <optional>

namespace tavimo::regulation {

// A rate as an exact fraction: units of a currency per euro = Num / Den.
struct Rate {
    Uint128 Num = 1;
    Uint128 Den = 1;
};

// The rate fixed for `currency` (1 for the euro).
Rate LegalRate(const LegalCurrency& currency);

// The largest number of decimals the euro between two currencies may be
// rounded to here; the regulation sets only the lower bound of three.
inline constexpr int MinEuroDecimals = 3;
inline constexpr int MaxEuroDecimals = 6;
inline constexpr int MaxMinorUnits = 6;

struct Conversion {
    Rate From;             // rate of the currency converted from
    Rate To;               // rate of the currency converted to
    bool FromEuro = false; // converting from the euro: multiply only
    bool ToEuro = false;   // converting to the euro: divide only
    int TargetDecimals = 2;
    int EuroDecimals = -1; // between two currencies: -1 keeps the exact euro value
    Rounding Mode = Rounding::HalfAwayFromZero;
};

// The regulation's conversion from one currency to another.
Conversion LegalConversion(const LegalCurrency& from, const LegalCurrency& to, int targetDecimals,
                           int euroDecimals = -1);

// `amount` multiplied by mul / div and rounded to `decimals` decimals by
// `mode`; none when an intermediate would exceed 128 bits.
std::optional<Int128> ScaleRounded(const ExactAmount& amount, Uint128 mul, Uint128 div,
                                   int decimals, Rounding mode);

// The result in units of 10^-TargetDecimals, or none when too large.
std::optional<Int128> Convert(const ExactAmount& amount, const Conversion& conversion);

} // namespace tavimo::regulation
