// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The clean-up of queues that threads left behind. A queue's owner holds it
// open for reading as long as it lives, so a queue that nobody reads is one
// whose thread has gone without removing it (its process was killed). Only
// under the runtime lock is that certain: a queue is made (created and opened)
// under it too, so a queue being made is never taken for a left one.

#include "platform/os/posix_io.h"

#include <string>

namespace tavimo {

// Removes the queues of threads that have gone from the runtime directory
// `dir`. The caller holds the runtime lock.
void RemoveAbandonedQueues(const std::string& dir);

// For a poster that found nobody reading the queue at `path` (a queue being
// made this instant, or one that its thread left behind): under the runtime
// lock opens the write end once more, and removes the queue when still nobody
// reads it. A post never waits, so the lock is only tried: when it is busy,
// nothing is opened and the next poster removes the queue. The write end when
// the queue has a reader now, else none.
posix::Fd ReopenOrRemoveAbandoned(const std::string& path);

} // namespace tavimo
