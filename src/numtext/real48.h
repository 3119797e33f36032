// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Real48: the six-byte real in which every rate is held.
//   byte 0     exponent, biased by 129; 0 means zero whatever the rest holds
//   bytes 1-5  40-bit little-endian word: bits 0..38 fraction, bit 39 sign
// value = (-1)^sign * (1 + f / 2^39) * 2^(e - 129)

#include "numtext/extended.h"

#include <array>
#include <cstdint>

namespace tavimo {

struct Real48 {
    std::array<std::uint8_t, 6> bytes{};
    friend bool operator==(const Real48&, const Real48&) = default;
};
static_assert(sizeof(Real48) == 6);

// Exact.
Extended Real48ToExtended(Real48 value);

// Rounds the significand to 40 bits (ties away from zero); a magnitude below
// 2^-128 gives zero; 2^127 or more throws FloatError "Floating point overflow".
Real48 ExtendedToReal48(Extended value);

} // namespace tavimo
