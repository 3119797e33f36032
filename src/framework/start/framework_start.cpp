// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/start/framework_start.h"

#include "framework/u_buffer/u_buffer.h"
#include "framework/u_msg/error_msg.h"
#include "framework/u_msg/u_msg.h"
#include "framework/u_taskl/u_taskl.h"

namespace tavimo {

// U_BUFFER and U_TaskL set up their unit error records, U_msg its task list
// and the name server, which the error channel's start-up opens through.
void StartFramework(ErrorChannelUse channel) {
    InitUnitU_BUFFER();
    InitUnitU_TaskL();
    InitUnitU_msg();
    if (channel == ErrorChannelUse::Send) {
        InitErrorChannel();
    }
}

void TakeErrorChannelOffers() {
    OpenApplicationQueue();
    MsgHookEnabled = true;
    PInstallMsgHook();
}

void FinishFramework() {
    DoneUnitU_msg();
}

} // namespace tavimo
