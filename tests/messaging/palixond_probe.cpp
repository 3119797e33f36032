// SPDX-License-Identifier: GPL-3.0-or-later
// Runs U_msg's start-up and tells by its exit code whether it created the name
// server: 0 when MapServer is empty, 1 when it holds an object. The tests run
// copies of it under different file names.

#include "framework/start/framework_start.h"
#include "framework/u_msg/u_msg.h"

int main() {
    tavimo::StartFramework(tavimo::ErrorChannelUse::None);
    const bool empty = tavimo::MapServer.Empty();
    tavimo::FinishFramework();
    return empty ? 0 : 1;
}
