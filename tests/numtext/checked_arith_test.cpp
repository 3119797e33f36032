// SPDX-License-Identifier: GPL-3.0-or-later
// Checked extended arithmetic: errors from the exception flags, with their
// messages; underflow and inexact results pass.

#include "numtext/checked_arith.h"
#include "numtext/errors.h"
#include "numtext/fp_environment.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cfloat>
#include <cmath>
#include <fpu_control.h>
#include <functional>
#include <string>

namespace tavimo {
namespace {

std::string FloatErrorOf(const std::function<Extended()>& operation) {
    try {
        operation();
    } catch (const FloatError& e) {
        return e.Message();
    }
    return "no error";
}

TEST(CheckedArith, ErrorsAndTheirMessages) {
    const Extended big = std::ldexp(1.0L, 16000);
    const Extended tiny = std::ldexp(1.0L, -16000);
    struct Case {
        const char* name;
        std::function<Extended()> operation;
        const char* message;
    };
    const Case cases[] = {
        {"1 / 0", [] { return CheckedDivide(1, 0); }, "Floating point division by zero"},
        {"-5 / -0", [] { return CheckedDivide(-5, -0.0L); }, "Floating point division by zero"},
        {"0 / 0", [] { return CheckedDivide(0, 0); }, "Invalid floating point operation"},
        {"inf * 0", [] { return CheckedMultiply(HUGE_VALL, 0); },
         "Invalid floating point operation"},
        {"big * big", [&] { return CheckedMultiply(big, big); }, "Floating point overflow"},
        {"big / tiny", [&] { return CheckedDivide(big, tiny); }, "Floating point overflow"},
        {"tiny * tiny", [&] { return CheckedMultiply(tiny, tiny); }, "no error"},
        {"tiny / big", [&] { return CheckedDivide(tiny, big); }, "no error"},
        {"1 / 3", [] { return CheckedDivide(1, 3); }, "no error"},
        {"0 / 7", [] { return CheckedDivide(0, 7); }, "no error"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FloatErrorOf(c.operation), c.message) << c.name;
    }
}

TEST(CheckedArith, ResultsAreTheRoundedOperations) {
    volatile Extended a = 1000, b = 6.55957L;
    EXPECT_EQ(CheckedDivide(a, b), a / b);
    EXPECT_EQ(CheckedMultiply(a, b), a * b);
    EXPECT_EQ(CheckedMultiply(std::ldexp(1.0L, -16400), 0.5L), std::ldexp(1.0L, -16401));
}

TEST(CheckedArith, FlagsLeftByEarlierWorkDoNotCount) {
    std::feraiseexcept(FE_OVERFLOW | FE_DIVBYZERO | FE_INVALID);
    EXPECT_EQ(FloatErrorOf([] { return CheckedDivide(1, 3); }), "no error");
    EXPECT_EQ(FloatErrorOf([] { return CheckedMultiply(2, 3); }), "no error");
    std::feclearexcept(FE_ALL_EXCEPT);
}

TEST(ArithmeticEnvironment, ExtendedPrecisionRoundToNearestNothingTraps) {
    fpu_control_t word = 0;
    _FPU_GETCW(word);
    const fpu_control_t saved = word;
    // Double precision, rounding upward, overflow unmasked: what a careless
    // library might leave behind.
    word = static_cast<fpu_control_t>((word & ~(_FPU_EXTENDED | _FPU_RC_ZERO | _FPU_MASK_OM)) |
                                      _FPU_DOUBLE | _FPU_RC_UP);
    _FPU_SETCW(word);
    SetArithmeticEnvironment();
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
    volatile Extended one = 1, tiny = std::ldexp(1.0L, -60);
    EXPECT_NE(one + tiny, one); // 64-bit significand
    EXPECT_EQ(FloatErrorOf([] { return CheckedMultiply(LDBL_MAX, 2); }), "Floating point overflow");
    _FPU_SETCW(saved);
}

} // namespace
} // namespace tavimo
