// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/conversion/amount_format.h"

#include "numtext/number_text.h"

namespace tavimo {

namespace {

constexpr int AmountExtraDigits = 4;
constexpr int RatePrecision = 7;
constexpr int RateDecimals = 5;

} // namespace

std::string FormatAmount(Extended amount, int decimals) {
    return FormatFixed(amount, decimals + AmountExtraDigits, decimals);
}

std::string FormatRate(Real48 rate) {
    return FormatFixed(Real48ToExtended(rate), RatePrecision, RateDecimals);
}

} // namespace tavimo
