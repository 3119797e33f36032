// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/fp_environment.h"

#include <cfenv>

namespace tavimo {

void SetArithmeticEnvironment() {
    // glibc's default environment on x86-64: x87 control word 0x037F
    // (extended precision, round to nearest, all exceptions masked) and
    // MXCSR 0x1F80 (round to nearest, all masked), flags clear.
    std::fesetenv(FE_DFL_ENV);
}

} // namespace tavimo
