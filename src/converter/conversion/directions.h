// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The three directions of a conversion. Rates are units of a currency per
// euro; the arithmetic is extended and checked: a division by zero, an
// invalid operation and an overflow throw FloatError with the message the
// user sees.

#include "numtext/extended.h"
#include "numtext/real48.h"

#include <optional>
#include <string>

namespace tavimo {

// Currency to euro: amount / rate.
Extended ToEuros(Extended amount, Real48 rate);

// Euro to currency: rate * euros.
Extended FromEuros(Extended euros, Real48 rate);

// Currency to currency: toRate * (amount / fromRate). The amount goes through
// the unrounded euro quotient, never through a rounded euro text.
Extended BetweenCurrencies(Extended amount, Real48 fromRate, Real48 toRate);

// The destination amount of `euros`, or none while no destination currency
// is chosen (its rate is 0).
std::optional<Extended> DestinationAmount(Extended euros, Real48 destRate);

// One side of a conversion: the euro, or a currency with its rate per euro.
struct CurrencySide {
    bool IsEuro = false;
    Real48 Rate;      // units per euro; unused for the euro
    std::string Name; // as the window's lists show it, or "Euro"
};

// `amount` of `from` in `to`, by whichever of the directions joins them (the
// euro to itself gives the amount unchanged).
Extended Convert(Extended amount, const CurrencySide& from, const CurrencySide& to);

} // namespace tavimo
