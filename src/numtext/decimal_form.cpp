// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/decimal_form.h"

#include "numtext/big_uint.h"
#include "numtext/extended_bits.h"
#include "numtext/pow10_tables.h"

#include <algorithm>
#include <bit>
#include <cstring>

// How the 18 digits are found (after Ryu and Grisu, specialised to a fixed
// count of digits): write |x| = m * 2^e with a 64-bit m, estimate the decimal
// exponent, and compute y = |x| * 10^k with k chosen so that
// 10^17 <= y < 10^18. 10^k comes from two small tables (10^(32h) rounded to
// 128 bits times an exact 10^l), so y is known to a relative error below
// 2^-125, that is to better than 2^-65 absolute. Rounding y to an integer is
// then decided by its fraction, except when that fraction lies within 2^-61 of
// one half: then an exact big-integer comparison of |x| * 10^k with the
// midpoint decides, ties going to the even digit string. The exact path is
// only taken for values that are (nearly) halfway, so the common case is a
// handful of 64-bit multiplications and no heap.

namespace tavimo {

namespace {

__extension__ using U128 = unsigned __int128;

constexpr std::uint64_t Pow10_17 = 100000000000000000ULL;
constexpr std::uint64_t Pow10_18 = 1000000000000000000ULL;

struct U192 {
    std::uint64_t w0, w1, w2; // w2 most significant
};

struct Power128 {
    U128 significand; // 2^127 <= significand < 2^128
    int exponent;     // value ~ significand * 2^exponent
};

U128 Make128(std::uint64_t hi, std::uint64_t lo) {
    return (static_cast<U128>(hi) << 64) | lo;
}

// 10^k with a relative error below 2^-126.
Power128 Pow10(int k) {
    const int h = k >= 0 ? k / 32 : -((-k + 31) / 32);
    const int l = k - 32 * h;
    const pow10::Power& hi = pow10::Hi[h - pow10::HiMin];
    const pow10::Power& lo = pow10::Lo[l];
    // 128 x 128 -> 256 bits, keep the top 128 (truncation: < 2^-127).
    const U128 a1 = hi.hi, a0 = hi.lo, b1 = lo.hi, b0 = lo.lo;
    const U128 p00 = a0 * b0;
    const U128 p01 = a0 * b1;
    const U128 p10 = a1 * b0;
    const U128 p11 = a1 * b1;
    const U128 mid =
        (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
    U128 top = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
    std::uint64_t below = static_cast<std::uint64_t>(mid);
    int exponent = hi.exponent + lo.exponent + 128;
    if ((top >> 127) == 0) {
        top = (top << 1) | (below >> 63);
        --exponent;
    }
    return {top, exponent};
}

U192 Multiply64x128(std::uint64_t m, U128 p) {
    const U128 lo = static_cast<U128>(m) * static_cast<std::uint64_t>(p);
    const U128 hi = static_cast<U128>(m) * static_cast<std::uint64_t>(p >> 64);
    const U128 upper = hi + (lo >> 64);
    return {static_cast<std::uint64_t>(lo), static_cast<std::uint64_t>(upper),
            static_cast<std::uint64_t>(upper >> 64)};
}

// The low 128 bits of z >> shift, 0 <= shift < 192.
U128 ShiftRight(const U192& z, int shift) {
    if (shift >= 128) {
        return z.w2 >> (shift - 128);
    }
    const U128 upper = Make128(z.w2, z.w1);
    if (shift >= 64) {
        return upper >> (shift - 64);
    }
    if (shift == 0) {
        return Make128(z.w1, z.w0);
    }
    return (upper << (64 - shift)) | (z.w0 >> shift);
}

// Sign of m * 2^e * 10^k - (i + 1/2), computed exactly.
int CompareWithMidpoint(std::uint64_t m, int e, int k, std::uint64_t i) {
    // 2 * m * 2^e * 5^k * 2^k  against  2i + 1
    BigUInt lhs(m);
    BigUInt rhs(2 * i + 1);
    if (k >= 0) {
        lhs.MultiplyPow5(k);
    } else {
        rhs.MultiplyPow5(-k);
    }
    const int twos = e + k + 1;
    if (twos >= 0) {
        lhs.ShiftLeft(twos);
    } else {
        rhs.ShiftLeft(-twos);
    }
    return Compare(lhs, rhs);
}

// |x| = m * 2^e with 2^63 <= m < 2^64 for a finite non-zero x (subnormals
// have the exponent of the smallest normal value).
void Normalise(const ExtendedBits& bits, std::uint64_t& m, int& e) {
    m = bits.significand;
    e = std::max(bits.biased_exponent, 1) - ExtendedBias - 63;
    const int shift = std::countl_zero(m);
    m <<= shift;
    e -= shift;
}

// floor(log10(2^p)) within one for |p| <= 20000.
int EstimateLog10Pow2(int p) {
    return static_cast<int>((static_cast<std::int64_t>(p) * 1292913986LL) >> 32);
}

constexpr char DigitPairs[] = "00010203040506070809"
                              "10111213141516171819"
                              "20212223242526272829"
                              "30313233343536373839"
                              "40414243444546474849"
                              "50515253545556575859"
                              "60616263646566676869"
                              "70717273747576777879"
                              "80818283848586878889"
                              "90919293949596979899";

void WriteDigits9(std::uint32_t value, char* out) {
    out[0] = static_cast<char>('0' + value / 100000000);
    value %= 100000000;
    for (int i = 7; i >= 1; i -= 2) {
        const std::uint32_t pair = value % 100;
        value /= 100;
        std::memcpy(out + i, DigitPairs + 2 * pair, 2);
    }
}

} // namespace

int CompareWithMidpoint(Extended x, int k, std::uint64_t i) {
    const ExtendedBits bits = DecomposeExtended(x);
    if (bits.significand == 0) {
        return -1;
    }
    std::uint64_t m = 0;
    int e = 0;
    Normalise(bits, m, e);
    return CompareWithMidpoint(m, e, k, i);
}

void WriteDigits18(std::uint64_t value, char* out) {
    WriteDigits9(static_cast<std::uint32_t>(value / 1000000000), out);
    WriteDigits9(static_cast<std::uint32_t>(value % 1000000000), out + 9);
}

Decimal18 ToDecimal18(Extended x) {
    const ExtendedBits bits = DecomposeExtended(x);
    Decimal18 result;
    std::uint64_t m = bits.significand;
    if (m == 0) {
        return result;
    }
    result.negative = bits.negative;
    int e = 0;
    Normalise(bits, m, e);

    int k = 17 - EstimateLog10Pow2(e + 63);
    std::uint64_t integer = 0;
    std::uint64_t fraction = 0;
    int moved = 0; // +1 after raising k, -1 after lowering it
    for (;;) {
        const Power128 p = Pow10(k);
        const U192 z = Multiply64x128(m, p.significand);
        const int s = -(e + p.exponent); // y = z / 2^s
        integer = static_cast<std::uint64_t>(ShiftRight(z, s));
        fraction = static_cast<std::uint64_t>(ShiftRight(z, s - 64));
        // A step back in the other direction means that y lies within 2^-60
        // of 10^17 (or of 10^18 one step up): the rounded form is 1 followed
        // by zeros either way, with 10^(E-1) the power of ten next to |x|.
        if (integer < Pow10_17) {
            if (moved < 0) {
                result.digits = Pow10_17;
                result.exponent = 18 - k;
                return result;
            }
            ++k;
            moved = 1;
        } else if (integer >= Pow10_18) {
            if (moved > 0) {
                result.digits = Pow10_17;
                result.exponent = 19 - k;
                return result;
            }
            --k;
            moved = -1;
        } else {
            break;
        }
    }
    constexpr std::uint64_t half = std::uint64_t{1} << 63;
    constexpr std::uint64_t margin = 8; // 2^-61 in units of the fraction
    int above_half;
    if (fraction > half + margin) {
        above_half = 1;
    } else if (fraction < half - margin) {
        above_half = -1;
    } else {
        above_half = CompareWithMidpoint(m, e, k, integer);
    }
    if (above_half > 0 || (above_half == 0 && (integer & 1) != 0)) {
        ++integer;
    }
    result.exponent = 18 - k;
    if (integer == Pow10_18) {
        integer = Pow10_17;
        ++result.exponent;
    }
    result.digits = integer;
    return result;
}

DecimalForm MakeDecimalForm(Extended x, int precision, std::int64_t decimals) {
    DecimalForm form;
    const ExtendedBits bits = DecomposeExtended(x);
    if (bits.biased_exponent == 0 || bits.significand == 0) {
        return form; // zero, or below the normal range
    }
    const Decimal18 d = ToDecimal18(x);
    // Bounded so that the sum cannot overflow; any bound beyond 2 * 5000
    // gives the same text.
    decimals = std::clamp<std::int64_t>(decimals, -100000, 100000);
    std::int64_t n = d.exponent + decimals;
    if (n < 0) {
        return form;
    }
    n = std::min<std::int64_t>(n, precision);
    char* digits = form.digits;
    WriteDigits18(d.digits, digits);
    int exponent = d.exponent;
    int count = 18;
    if (n < 18) {
        const int keep = static_cast<int>(n);
        count = keep;
        if (digits[keep] >= '5') {
            int i = keep - 1;
            while (i >= 0 && digits[i] == '9') {
                --i;
            }
            if (i < 0) {
                digits[0] = '1';
                count = 1;
                ++exponent;
            } else {
                ++digits[i];
                count = i + 1;
            }
        }
    }
    while (count > 0 && digits[count - 1] == '0') {
        --count;
    }
    form.count = count;
    // An empty digit string (a value rounded away to nothing) keeps the sign
    // but not the exponent.
    form.exponent = count > 0 ? exponent : 0;
    form.negative = d.negative;
    return form;
}

} // namespace tavimo
