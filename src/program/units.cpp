// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/units.h"

#include "converter/globale/globale.h"
#include "framework/start/framework_start.h"
#include "numtext/decimal_char.h"
#include "numtext/fp_environment.h"

namespace tavimo {

// Unit order of the program:
//   1. platform runtime: the number settings (DecimalChar) and the
//      floating-point environment
//   2. the framework (framework_start.h): U_BUFFER, U_TaskL, U_msg, and the
//      error channel opened as a sender on channel 2
//   3. Globale: the defaults of the conversion state, then LoadSettings
//   4. Main (the window's unit): nothing at start-up
// Finishing runs in reverse order.

void StartUnits() {
    // 1.
    SetArithmeticEnvironment();
    LoadNumberSettings();
    // 2.
    StartFramework(ErrorChannelUse::Send);
    // 3.
    InitGlobale();
    // 4. Main: nothing.
}

void FinishUnits() {
    // 4, 3 and 1 have no finishing step.
    FinishFramework();
}

} // namespace tavimo
