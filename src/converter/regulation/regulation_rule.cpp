// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/regulation/regulation_rule.h"

#include <cstdint>

namespace tavimo::regulation {

Rate LegalRate(const LegalCurrency& currency) {
    return {currency.RateDigits, PowerOfTen(currency.RateScale)};
}

Conversion LegalConversion(const LegalCurrency& from, const LegalCurrency& to, int targetDecimals,
                           int euroDecimals) {
    Conversion conversion;
    conversion.From = LegalRate(from);
    conversion.To = LegalRate(to);
    conversion.FromEuro = IsEuro(from);
    conversion.ToEuro = IsEuro(to);
    conversion.TargetDecimals = targetDecimals;
    conversion.EuroDecimals = euroDecimals;
    return conversion;
}

std::optional<Int128> ScaleRounded(const ExactAmount& amount, Uint128 mul, Uint128 div,
                                   int decimals, Rounding mode) {
    // |amount| * mul * 10^decimals / (10^scale * div), with the powers of ten
    // cancelled first so that the common case stays within 64 bits.
    const int shift = decimals - amount.Scale;
    const Uint128 magnitude = Magnitude(amount.Units);
    if ((magnitude >> 64) == 0 && (mul >> 64) == 0 && (div >> 64) == 0 && shift >= -19 &&
        shift <= 19) {
        // Everything in 64 bits when it fits: one multiplication and one
        // division per amount on the common path.
        std::uint64_t numerator64 = 0;
        std::uint64_t denominator64 = static_cast<std::uint64_t>(div);
        const auto power = static_cast<std::uint64_t>(PowerOfTen(shift < 0 ? -shift : shift));
        if (!__builtin_mul_overflow(static_cast<std::uint64_t>(magnitude),
                                    static_cast<std::uint64_t>(mul), &numerator64) &&
            !__builtin_mul_overflow(numerator64, shift > 0 ? power : 1, &numerator64) &&
            !__builtin_mul_overflow(denominator64, shift < 0 ? power : 1, &denominator64)) {
            const auto rounded =
                static_cast<Int128>(DivideRounded(numerator64, denominator64, mode));
            return amount.Units < 0 ? -rounded : rounded;
        }
    }
    Uint128 numerator = magnitude;
    Uint128 denominator = div;
    std::optional<Uint128> product = CheckedMultiply(numerator, mul);
    if (product && shift > 0) {
        product = CheckedMultiply(*product, PowerOfTen(shift));
    }
    if (!product) {
        return std::nullopt;
    }
    numerator = *product;
    if (shift < 0) {
        const std::optional<Uint128> scaled = CheckedMultiply(denominator, PowerOfTen(-shift));
        if (!scaled) {
            return std::nullopt;
        }
        denominator = *scaled;
    }
    const Uint128 rounded = DivideRounded(numerator, denominator, mode);
    if ((rounded >> 127) != 0) {
        return std::nullopt;
    }
    const auto result = static_cast<Int128>(rounded);
    return amount.Units < 0 ? -result : result;
}

std::optional<Int128> Convert(const ExactAmount& amount, const Conversion& c) {
    if (c.FromEuro) {
        return ScaleRounded(amount, c.To.Num, c.To.Den, c.TargetDecimals, c.Mode);
    }
    if (c.ToEuro) {
        return ScaleRounded(amount, c.From.Den, c.From.Num, c.TargetDecimals, c.Mode);
    }
    if (c.EuroDecimals < 0) {
        // amount / fromRate * toRate as one fraction, rounded once.
        const std::optional<Uint128> mul = CheckedMultiply(c.From.Den, c.To.Num);
        const std::optional<Uint128> div = CheckedMultiply(c.From.Num, c.To.Den);
        if (!mul || !div) {
            return std::nullopt;
        }
        return ScaleRounded(amount, *mul, *div, c.TargetDecimals, c.Mode);
    }
    const std::optional<Int128> euros =
        ScaleRounded(amount, c.From.Den, c.From.Num, c.EuroDecimals, c.Mode);
    if (!euros) {
        return std::nullopt;
    }
    return ScaleRounded({*euros, c.EuroDecimals}, c.To.Num, c.To.Den, c.TargetDecimals, c.Mode);
}

} // namespace tavimo::regulation
