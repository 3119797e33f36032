// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Starts the framework's units in their order by explicit calls: U_BUFFER,
// U_TaskL, U_msg and, for a program that sends error records, the error
// channel. The program, the error monitor, the benchmarks and the tests start
// the framework through here, so the order is written once.

namespace tavimo {

enum class ErrorChannelUse {
    Send, // the error channel is opened as a sender (every program of the framework)
    None, // no channel: the monitor receives records, it does not send them
};

// Runs each unit's start-up once, in unit order. An error thrown here ends
// the caller's start-up.
void StartFramework(ErrorChannelUse channel);

// Lets the error channel, started by StartFramework(Send), take the link
// offers of a receiver such as tavimo-errmon: opens the calling thread's
// application queue, where the offers arrive, turns MsgHookEnabled on and
// installs the channel's message hook. The program leaves MsgHookEnabled
// off and never calls it; the tests and benchmarks that link a monitor to
// the channel do.
void TakeErrorChannelOffers();

// The units' finishing steps, in reverse order (U_msg releases the name
// server; the others have none).
void FinishFramework();

} // namespace tavimo
