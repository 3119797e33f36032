// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Reading an amount as people write it in ledgers and spreadsheets, into an
// exact scaled integer, and writing a result in the user's number format.
//
// Accepted: surrounding spaces, a sign (+ or -), digits, one decimal
// separator ("." or ","), and digit grouping by ".", ",", a space, a
// no-break space (U+00A0) or a narrow no-break space (U+202F) in groups of
// three: 1.234.567,89  1,234,567.89  1 234 567,89  -0,5  ,5  12.
// Not accepted: exponents, currency signs, letters, grouping after the
// decimal separator, groups of other than three digits.

#include "converter/regulation/exact_amount.h"

#include <cstddef>
#include <string_view>

namespace tavimo::regulation {

enum class AmountError {
    None,
    Empty,          // nothing but spaces
    NotANumber,     // a character no amount has, or no digit
    Ambiguous,      // one separator before three digits: 1.234 or 1,234
    BadGrouping,    // separators that are no grouping in threes, or two decimal separators
    TooManyDigits,  // more than MaxAmountDigits significant digits
    TooManyDecimals // more than MaxAmountDecimals decimals after trailing zeros are dropped
};

// What the text of an error says, for messages.
std::string_view AmountErrorText(AmountError error);

// The decimal separator of the input: '.', ',' or 0 to tell it from each
// amount, where "1.234" and "1,234" (one separator, then three digits, after a
// whole part of one to three digits not starting with 0) are refused as
// ambiguous.
AmountError ParseAmount(std::string_view text, char decimalSeparator, ExactAmount& out);

struct NumberStyle {
    char Decimal = '.';
    std::string_view Group; // between groups of three digits; empty for none
};

// Enough room for any result: 39 digits, their group separators of up to
// three bytes, a sign and a decimal separator.
inline constexpr std::size_t MaxFormattedSize = 39 * 4 + 2;

// Writes units / 10^decimals with exactly `decimals` decimals (5112,90, never
// 5112,9) into `out`, which has room for MaxFormattedSize bytes, and gives
// the length. Zero is written without a sign.
std::size_t FormatAmount(Int128 units, int decimals, const NumberStyle& style, char* out);

} // namespace tavimo::regulation
