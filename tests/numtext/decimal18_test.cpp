// SPDX-License-Identifier: GPL-3.0-or-later
// The 18-digit decimal form against an exact reference: glibc's printf is
// correctly rounded (ties to even) under the default rounding mode. And the
// round trip FormatGeneral -> ParseReal -> ExtendedToReal48 for every Real48
// exponent.

#include "numtext/decimal_char.h"
#include "numtext/decimal_form.h"
#include "numtext/extended_bits.h"
#include "numtext/number_text.h"
#include "numtext/real48.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace tavimo {
namespace {

// The reference: "%.17Le" gives d.ddddddddddddddddde+X, that is 18 digits and
// E = X + 1.
Decimal18 Reference(Extended x) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17Le", x);
    Decimal18 d;
    const char* p = text;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    std::uint64_t digits = 0;
    for (; *p != 'e'; ++p) {
        if (*p != '.') {
            digits = digits * 10 + static_cast<std::uint64_t>(*p - '0');
        }
    }
    d.digits = digits;
    d.exponent = digits == 0 ? 0 : std::atoi(p + 1) + 1;
    if (digits == 0) {
        d.negative = false;
    }
    return d;
}

std::string Describe(const Decimal18& d) {
    std::string text(d.negative ? "-" : "+");
    text.append(std::to_string(d.digits)).append("E").append(std::to_string(d.exponent));
    return text;
}

void ExpectMatchesReference(Extended x) {
    if (!std::isfinite(x)) {
        return;
    }
    const Decimal18 ours = ToDecimal18(x);
    const Decimal18 reference = Reference(x);
    const bool same = ours.digits == reference.digits && ours.exponent == reference.exponent &&
                      (ours.digits == 0 || ours.negative == reference.negative);
    if (!same) {
        const ExtendedBits bits = DecomposeExtended(x);
        ADD_FAILURE() << "bits " << std::hex << bits.biased_exponent << ":" << bits.significand
                      << std::dec << " ours " << Describe(ours) << " reference "
                      << Describe(reference);
    }
}

TEST(Decimal18, MatchesCorrectlyRoundedReferenceOnRandomBitPatterns) {
    std::mt19937_64 random(20260101);
    constexpr int count = 1'000'000;
    for (int i = 0; i < count; ++i) {
        ExtendedBits bits;
        bits.significand = random();
        bits.negative = (random() & 1) != 0;
        const std::uint64_t pick = random() % 16;
        if (pick == 0) {
            // Subnormal: exponent field 0, integer bit clear.
            bits.biased_exponent = 0;
            bits.significand >>= 1 + random() % 63;
        } else if (pick < 4) {
            // The range amounts and rates live in.
            bits.biased_exponent = ExtendedBias - 70 + static_cast<int>(random() % 140);
            bits.significand |= std::uint64_t{1} << 63;
        } else {
            bits.biased_exponent = 1 + static_cast<int>(random() % (ExtendedMaxBiased - 1));
            bits.significand |= std::uint64_t{1} << 63;
        }
        ExpectMatchesReference(ComposeExtended(bits));
        if (HasFailure()) {
            return;
        }
    }
}

TEST(Decimal18, ExactTiesGoToTheEvenDigitString) {
    const Extended cases[] = {
        123456789012345678.5L,
        123456789012345679.5L,
        1234567890123456785.0L,
        1234567890123456775.0L,
        10000000000000000005.0L,
        10000000000000000015.0L,
        999999999999999999.5L,
        99999999999999999.75L,
        0.5L,
        std::ldexp(1.0L, -16445),
        std::ldexp(1.0L, -16382),
        LDBL_MAX,
        LDBL_TRUE_MIN,
        1e18L,
        1e17L,
        1e-17L,
        1e4932L,
    };
    for (const Extended x : cases) {
        ExpectMatchesReference(x);
        ExpectMatchesReference(-x);
        ExpectMatchesReference(std::nextafter(x, 0.0L));
        ExpectMatchesReference(std::nextafter(x, HUGE_VALL));
    }
    EXPECT_EQ(ToDecimal18(123456789012345678.5L).digits, 123456789012345678u);
    EXPECT_EQ(ToDecimal18(123456789012345679.5L).digits, 123456789012345680u);
    EXPECT_EQ(ToDecimal18(999999999999999999.5L).digits, 100000000000000000u);
    EXPECT_EQ(ToDecimal18(999999999999999999.5L).exponent, 19);
}

// The exact midpoint comparison on its own, over the whole range: the rounded
// digits d of |x| * 10^k satisfy d - 1/2 <= |x| * 10^k <= d + 1/2.
TEST(Decimal18, ExactMidpointComparisonBracketsTheRoundedDigits) {
    std::mt19937_64 random(5);
    for (int i = 0; i < 4000; ++i) {
        ExtendedBits bits;
        bits.significand = random() | std::uint64_t{1} << 63;
        bits.biased_exponent = 1 + static_cast<int>(random() % (ExtendedMaxBiased - 1));
        if (i % 8 == 0) {
            bits.biased_exponent = 0;
            bits.significand >>= 1 + random() % 63;
        }
        const Extended x = ComposeExtended(bits);
        const Decimal18 d = ToDecimal18(x);
        const int k = 18 - d.exponent;
        if (d.digits == 100000000000000000u) {
            continue; // may have come from a carry into the next decade
        }
        EXPECT_LE(CompareWithMidpoint(x, k, d.digits), 0) << i;
        EXPECT_GE(CompareWithMidpoint(x, k, d.digits - 1), 0) << i;
        if (HasFailure()) {
            return;
        }
    }
    // Exact midpoints compare equal.
    EXPECT_EQ(CompareWithMidpoint(123456789012345678.5L, 0, 123456789012345678u), 0);
    EXPECT_EQ(CompareWithMidpoint(1234567890123456785.0L, -1, 123456789012345678u), 0);
    // 2^-21 * 10^20 = 5^20 / 2.
    EXPECT_EQ(CompareWithMidpoint(std::ldexp(1.0L, -21), 20, 47683715820312u), 0);
    EXPECT_EQ(CompareWithMidpoint(std::ldexp(1.0L, -21), 20, 47683715820311u), 1);
}

TEST(Decimal18, EveryPowerOfTwoAndTenMatches) {
    for (int p = -16445; p <= 16383; ++p) {
        ExpectMatchesReference(std::ldexp(1.0L, p));
    }
    Extended power = 1.0L;
    for (int p = 0; p <= 4932; ++p, power *= 10) {
        ExpectMatchesReference(power);
    }
}

TEST(RoundTrip, FormatGeneralParseRealGivesTheSameReal48) {
    const char saved = DecimalChar;
    std::mt19937_64 random(48);
    for (const char separator : {',', '.'}) {
        DecimalChar = separator;
        for (int exponent = 1; exponent <= 255; ++exponent) {
            for (int i = 0; i < 200; ++i) {
                Real48 r;
                r.bytes[0] = static_cast<std::uint8_t>(exponent);
                const std::uint64_t word = random();
                for (std::size_t b = 1; b <= 5; ++b) {
                    r.bytes[b] = static_cast<std::uint8_t>(word >> (8 * (b - 1)));
                }
                if (i == 0) {
                    r.bytes[1] = r.bytes[2] = r.bytes[3] = r.bytes[4] = 0;
                    r.bytes[5] &= 0x80;
                } else if (i == 1) {
                    r.bytes[1] = r.bytes[2] = r.bytes[3] = r.bytes[4] = 0xFF;
                    r.bytes[5] |= 0x7F;
                }
                const std::string text = FormatGeneral(Real48ToExtended(r));
                const Real48 back = ExtendedToReal48(ParseReal(text));
                ASSERT_EQ(back, r) << text;
            }
        }
    }
    DecimalChar = saved;
}

} // namespace
} // namespace tavimo
