#include "converter/regulation/exact_amount.h"

#include <array>

namespace tavimo::regulation {
namespace {

constexpr std::array<Uint128, 39> MakePowers() {
    std::array<Uint128, 39> powers{};
    Uint128 value = 1;
    for (Uint128& power : powers) {
        power = value;
        value *= 10;
    }
    return powers;
}

constexpr std::array<Uint128, 39> kPowers = MakePowers();

} // namespace

Uint128 PowerOfTen(int n) {
    return kPowers[static_cast<std::size_t>(n)];
}

Uint128 DivideRounded(Uint128 numerator, Uint128 denominator, Rounding rounding) {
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

std::optional<Uint128> CheckedMultiply(Uint128 a, Uint128 b) {
    Uint128 product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return std::nullopt;
    }
    return product;
}

} // namespace tavimo::regulation
