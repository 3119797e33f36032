// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/real48.h"

#include "numtext/errors.h"
#include "numtext/extended_bits.h"

namespace tavimo {

namespace {

constexpr int Real48Bias = 129;
constexpr std::uint64_t FractionMask = (std::uint64_t{1} << 39) - 1;

} // namespace

Extended Real48ToExtended(Real48 value) {
    const auto& b = value.bytes;
    if (b[0] == 0) {
        return 0.0L;
    }
    std::uint64_t word = 0;
    for (int i = 5; i >= 1; --i) {
        word = (word << 8) | b[static_cast<std::size_t>(i)];
    }
    ExtendedBits bits;
    bits.negative = (word >> 39) != 0;
    // 1.f: the implied leading one, the 39 fraction bits, then 24 zero bits.
    bits.significand = (std::uint64_t{1} << 63) | ((word & FractionMask) << 24);
    bits.biased_exponent = b[0] - Real48Bias + ExtendedBias;
    return ComposeExtended(bits);
}

Real48 ExtendedToReal48(Extended value) {
    const ExtendedBits bits = DecomposeExtended(value);
    if (bits.biased_exponent == ExtendedMaxBiased) {
        if ((bits.significand << 1) != 0) {
            throw FloatError(InvalidOperationMessage);
        }
        throw FloatError(FloatOverflowMessage);
    }
    // Zero and the subnormal extended values all lie far below 2^-128.
    if (bits.biased_exponent == 0 || (bits.significand >> 63) == 0) {
        return Real48{};
    }
    std::uint64_t significand = bits.significand;
    int exponent = bits.biased_exponent - ExtendedBias;
    // Round the 64-bit significand to 40 bits, to nearest, ties away from zero.
    constexpr std::uint64_t half = std::uint64_t{1} << 23;
    if (significand >= ~std::uint64_t{0} - half + 1) {
        significand = std::uint64_t{1} << 63;
        ++exponent;
    } else {
        significand += half;
    }
    if (exponent < -128) {
        return Real48{};
    }
    if (exponent >= 127) {
        throw FloatError(FloatOverflowMessage);
    }
    const std::uint64_t word =
        ((significand >> 24) & FractionMask) | (bits.negative ? std::uint64_t{1} << 39 : 0);
    Real48 result;
    result.bytes[0] = static_cast<std::uint8_t>(exponent + Real48Bias);
    for (std::size_t i = 1; i <= 5; ++i) {
        result.bytes[i] = static_cast<std::uint8_t>(word >> (8 * (i - 1)));
    }
    return result;
}

} // namespace tavimo
