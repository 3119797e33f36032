// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An amount as an exact scaled integer: Units / 10^Scale, and the 128-bit
// integer arithmetic the regulation's conversion is done in. No binary
// floating point touches an amount anywhere on this path.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace tavimo::regulation {

// GCC's 128-bit integers; __extension__ keeps -Wpedantic quiet about them.
__extension__ typedef unsigned __int128 Uint128;
__extension__ typedef __int128 Int128;

// The largest amount the reader accepts: 20 significant digits, counted from
// the first non-zero digit to the last non-zero decimal (1 000 000 000 000 000
// lire has 19). With at most 18 decimals and six-figure rates every product
// and quotient of a conversion then fits in 128 bits; the reader refuses a
// longer amount with its own message rather than round it.
inline constexpr int MaxAmountDigits = 20;
inline constexpr int MaxAmountDecimals = 18;

struct ExactAmount {
    Int128 Units = 0; // signed; |Units| < 10^MaxAmountDigits
    int Scale = 0;    // decimals, 0 to MaxAmountDecimals; trailing zero decimals removed
};

namespace detail {
constexpr std::array<Uint128, 39> MakePowersOfTen() {
    std::array<Uint128, 39> powers{};
    Uint128 value = 1;
    for (Uint128& power : powers) {
        power = value;
        value *= 10;
    }
    return powers;
}
inline constexpr std::array<Uint128, 39> PowersOfTen = MakePowersOfTen();
} // namespace detail

// 10^n for n in 0..38.
inline Uint128 PowerOfTen(int n) {
    return detail::PowersOfTen[static_cast<std::size_t>(n)];
}

// How a quotient is brought to whole units.
enum class Rounding {
    HalfAwayFromZero, // the regulation's rule: a half goes up, away from zero
    TowardZero,       // cut off
    HalfEven,         // a half goes to the even neighbour (banker's rounding)
};

// round(numerator / denominator) by `rounding`, both positive, the sign
// applied after rounding so that a credit mirrors its debit. Inline: it runs
// once for every amount of a file.
inline Uint128 DivideRounded(Uint128 numerator, Uint128 denominator, Rounding rounding) {
    Uint128 quotient = 0;
    Uint128 remainder = 0;
    // Most amounts and rates fit in 64 bits, where the division is several
    // times cheaper than the 128-bit one.
    if ((numerator >> 64) == 0 && (denominator >> 64) == 0) {
        const auto n = static_cast<std::uint64_t>(numerator);
        const auto d = static_cast<std::uint64_t>(denominator);
        quotient = n / d;
        remainder = n % d;
    } else {
        quotient = numerator / denominator;
        remainder = numerator % denominator;
    }
    // Compare the remainder with half the denominator without doubling it,
    // which could carry past 128 bits.
    const Uint128 rest = denominator - remainder; // > 0
    switch (rounding) {
    case Rounding::HalfAwayFromZero:
        return remainder >= rest ? quotient + 1 : quotient;
    case Rounding::TowardZero:
        return quotient;
    case Rounding::HalfEven:
        if (remainder > rest || (remainder == rest && (quotient & 1) != 0)) {
            return quotient + 1;
        }
        return quotient;
    }
    return quotient;
}

// a * b, or none when it exceeds 128 bits.
std::optional<Uint128> CheckedMultiply(Uint128 a, Uint128 b);

inline Uint128 Magnitude(Int128 value) {
    return value < 0 ? Uint128(0) - static_cast<Uint128>(value) : static_cast<Uint128>(value);
}

} // namespace tavimo::regulation
