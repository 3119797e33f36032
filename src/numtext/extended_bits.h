// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The fields of an x87 extended value: sign, 15-bit biased exponent and the
// 64-bit significand with its explicit integer bit.

#include "numtext/extended.h"

#include <cstdint>
#include <cstring>

namespace tavimo {

inline constexpr int ExtendedBias = 16383;
inline constexpr int ExtendedMaxBiased = 0x7FFF; // infinities and NaNs

struct ExtendedBits {
    std::uint64_t significand = 0;
    int biased_exponent = 0;
    bool negative = false;
};

inline ExtendedBits DecomposeExtended(Extended value) {
    unsigned char raw[sizeof(Extended)];
    std::memcpy(raw, &value, sizeof raw);
    ExtendedBits bits;
    std::memcpy(&bits.significand, raw, 8);
    const unsigned top = raw[8] | (unsigned{raw[9]} << 8);
    bits.biased_exponent = static_cast<int>(top & 0x7FFFu);
    bits.negative = (top >> 15) != 0;
    return bits;
}

inline Extended ComposeExtended(const ExtendedBits& bits) {
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &bits.significand, 8);
    const unsigned top =
        (static_cast<unsigned>(bits.biased_exponent) & 0x7FFFu) | (bits.negative ? 0x8000u : 0u);
    raw[8] = static_cast<unsigned char>(top);
    raw[9] = static_cast<unsigned char>(top >> 8);
    Extended value;
    std::memcpy(&value, raw, sizeof raw);
    return value;
}

} // namespace tavimo
