#include "program/units.h"

#include "converter/globale/globale.h"
#include "framework/u_buffer/u_buffer.h"
#include "framework/u_msg/error_msg.h"
#include "framework/u_msg/u_msg.h"
#include "framework/u_taskl/u_taskl.h"
#include "numtext/decimal_char.h"
#include "numtext/fp_environment.h"

namespace tavimo {

// Unit order of the program:
//   1. platform runtime: the number settings (DecimalChar) and the
//      floating-point environment
//   2. U_BUFFER: its unit error record
//   3. U_TaskL: its unit error record, the global task list VGTask
//   4. U_msg: MsgTaskList and the name-server object MapServer
//   5. U_Error: ErrorChannel, opened as a sender on channel 2
//   6. Globale: the defaults of the conversion state, then LoadSettings
//   7. Main (the window's unit): nothing at start-up
// Finishing runs in reverse order.

void StartUnits() {
    // 1.
    SetArithmeticEnvironment();
    LoadNumberSettings();
    // 2.
    InitUnitU_BUFFER();
    // 3.
    InitUnitU_TaskL();
    // 4.
    InitUnitU_msg();
    // 5.
    InitErrorChannel();
    // 6.
    InitGlobale();
    // 7. Main: nothing.
}

void FinishUnits() {
    // 7 .. 5, 3 .. 1: no finishing step.
    // 4. U_msg: releases MapServer.
    DoneUnitU_msg();
}

} // namespace tavimo
