// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decimal form of an extended value, on which FormatFixed and
// FormatGeneral build their texts.

#include "numtext/extended.h"

#include <cstdint>

namespace tavimo {

// The 18-digit form: the 18 significant decimal digits of |x| rounded to
// nearest, ties to even, from the exact binary value (subnormal values
// included), and the exponent E with 10^(E-1) <= |x| < 10^E counted after that
// rounding.
struct Decimal18 {
    std::uint64_t digits = 0; // 10^17 <= digits < 10^18; 0 for zero
    int exponent = 0;
    bool negative = false;
};

// x must be finite.
Decimal18 ToDecimal18(Extended x);

// The exact sign of |x| * 10^k - (i + 1/2), from big-integer arithmetic: what
// ToDecimal18 falls back on when |x| * 10^k lies too near a midpoint for its
// 128-bit estimate to decide. x finite, |k| <= 5000, i < 2^63.
int CompareWithMidpoint(Extended x, int k, std::uint64_t i);

// Writes the 18 digits of 10^17 <= value < 10^18 to out[0..17].
void WriteDigits18(std::uint64_t value, char* out);

// A digit string d1..dk (k <= 18, d1 not zero, no trailing zeros; empty for
// zero) and an exponent E: the magnitude is 0.d1..dk * 10^E.
struct DecimalForm {
    char digits[18] = {};
    int count = 0;
    int exponent = 0;
    bool negative = false;
};

// The form of a finite x for the precision limit `precision` (2..18) and the
// decimals count `decimals`: the 18-digit form rounded half up to the last
// place that both allow. Zero and values below the normal extended range give
// the zero form.
DecimalForm MakeDecimalForm(Extended x, int precision, std::int64_t decimals);

} // namespace tavimo
