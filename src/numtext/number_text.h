// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The number texts of the converter, to the last character. Every text uses
// DecimalChar as its only separator and never depends on the C locale.

#include "numtext/extended.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tavimo {

// Fixed-point text: at most `precision` (2..18) significant digits and exactly
// `decimals` (up to 18) decimals; exponent notation when the integer part has
// more digits than the precision.
std::string FormatFixed(Extended value, int precision, int decimals);

// At most 15 significant digits, no trailing zeros; exponent notation outside
// 1E-4 .. 1E15.
std::string FormatGeneral(Extended value);

// The same texts written into a caller's buffer of at least
// MaxNumberTextLength characters, for callers that format in a loop; they
// return the length written (no terminating zero).
inline constexpr std::size_t MaxNumberTextLength = 48;
std::size_t WriteFixed(char* out, Extended value, int precision, int decimals);
std::size_t WriteGeneral(char* out, Extended value);

// Throws ConversionError "'<text>' is not a valid floating point value".
Extended ParseReal(std::string_view text);

// Throws ConversionError "'<text>' is not a valid integer value".
std::int32_t ParseInteger(std::string_view text);

} // namespace tavimo
