// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/checked_arith.h"

#include "numtext/errors.h"
#include "numtext/fp_barrier.h"

#include <cfenv>

namespace tavimo {

namespace {

constexpr int ErrorFlags = FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW;

// Underflow, subnormal operands and inexact results pass; the first of the
// three errors present decides the message.
void RaiseForFlags(int flags) {
    if ((flags & FE_INVALID) != 0) {
        throw FloatError(InvalidOperationMessage);
    }
    if ((flags & FE_DIVBYZERO) != 0) {
        throw FloatError(DivisionByZeroMessage);
    }
    if ((flags & FE_OVERFLOW) != 0) {
        throw FloatError(FloatOverflowMessage);
    }
}

} // namespace

Extended CheckedDivide(Extended dividend, Extended divisor) {
    std::feclearexcept(ErrorFlags);
    const Extended quotient = fp::OptBarrier(dividend) / fp::OptBarrier(divisor);
    fp::ForceEval(quotient);
    RaiseForFlags(std::fetestexcept(ErrorFlags));
    return quotient;
}

Extended CheckedMultiply(Extended a, Extended b) {
    std::feclearexcept(ErrorFlags);
    const Extended product = fp::OptBarrier(a) * fp::OptBarrier(b);
    fp::ForceEval(product);
    RaiseForFlags(std::fetestexcept(ErrorFlags));
    return product;
}

} // namespace tavimo
