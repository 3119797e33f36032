// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Who a process is, in a form that outlives it: its id and the moment it
// started (in clock ticks since boot, from /proc/<pid>/stat). A process id is
// given again to a new process once the old one has gone; the pair is not, so
// a stamp tells a process that still runs from one that took its id.

#include <cstdint>

namespace tavimo {

struct ProcessStamp {
    std::uint32_t pid = 0;
    std::uint64_t start = 0;
};

// The calling process's stamp.
ProcessStamp OwnProcessStamp();

// False when the stamped process has ended (no such process, or another
// process that took its id). True while it runs, and when that cannot be told.
bool StillRunning(const ProcessStamp& stamp);

} // namespace tavimo
