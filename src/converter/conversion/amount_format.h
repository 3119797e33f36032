// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two number formats of the converter's fields. Texts are Windows-1252
// and use DecimalChar as their separator.

#include "numtext/extended.h"
#include "numtext/real48.h"

#include <string>

namespace tavimo {

// The number of decimals an amount can be shown with: the decimals box's range.
inline constexpr int MinAmountDecimals = 0;
inline constexpr int MaxAmountDecimals = 12;

// An amount with n decimals keeps at most n + 4 significant digits: digits
// beyond them are shown as zeros, and an amount with more than n + 4 integer
// digits is written in exponent form ("5,11292E6" with n = 2).
std::string FormatAmount(Extended amount, int decimals);

// A rate as the rate field shows it: 7 significant digits and 5 decimals, so
// "0,78756" for 0.787564 (its sixth decimal falls away).
std::string FormatRate(Real48 rate);

} // namespace tavimo
