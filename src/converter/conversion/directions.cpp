// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/conversion/directions.h"

#include "numtext/checked_arith.h"

namespace tavimo {

Extended ToEuros(Extended amount, Real48 rate) {
    return CheckedDivide(amount, Real48ToExtended(rate));
}

Extended FromEuros(Extended euros, Real48 rate) {
    return CheckedMultiply(Real48ToExtended(rate), euros);
}

Extended BetweenCurrencies(Extended amount, Real48 fromRate, Real48 toRate) {
    return FromEuros(ToEuros(amount, fromRate), toRate);
}

std::optional<Extended> DestinationAmount(Extended euros, Real48 destRate) {
    if (Real48ToExtended(destRate) == 0) {
        return std::nullopt;
    }
    return FromEuros(euros, destRate);
}

Extended Convert(Extended amount, const CurrencySide& from, const CurrencySide& to) {
    if (from.IsEuro) {
        return to.IsEuro ? amount : FromEuros(amount, to.Rate);
    }
    return to.IsEuro ? ToEuros(amount, from.Rate) : BetweenCurrencies(amount, from.Rate, to.Rate);
}

} // namespace tavimo
