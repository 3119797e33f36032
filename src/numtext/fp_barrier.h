// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Compiler barriers for code that reads the floating-point exception flags.
// GCC does not honour FENV_ACCESS: without a barrier it may evaluate an
// operation before the flags are cleared, after they are tested, or at compile
// time. OptBarrier hides a value from the optimiser (so an operation on it
// cannot be hoisted or folded); ForceEval makes sure a result is computed
// before the next statement.

#include "numtext/extended.h"

namespace tavimo::fp {

inline Extended OptBarrier(Extended value) {
    asm volatile("" : "+m"(value));
    return value;
}

inline void ForceEval(Extended value) {
    asm volatile("" : : "m"(value));
}

} // namespace tavimo::fp
