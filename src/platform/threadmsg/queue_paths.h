// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where a thread's queue lives and how a poster opens it: the FIFO
// "tq-<thread id>" in the user's private runtime directory. The reader makes
// it under this name, a poster opens its write end by it, and the clean-up
// knows the queues among the directory's other files by the prefix.

#include "platform/os/posix_io.h"
#include "platform/threadmsg/thread_messages.h"

#include <fcntl.h>
#include <string>
#include <string_view>

namespace tavimo {

inline constexpr std::string_view kQueuePrefix = "tq-";

inline std::string QueuePath(const std::string& dir, ThreadId thread) {
    return dir + "/" + std::string(kQueuePrefix) + std::to_string(thread);
}

// Opens the write end of the queue at `path`. O_NONBLOCK: the open fails at
// once (ENXIO) when nobody reads the FIFO, and a write fails whole (EAGAIN)
// when the pipe has no room for it.
inline posix::Fd OpenQueueForWriting(const std::string& path) {
    return posix::Fd(posix::Sys(::open, path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
}

} // namespace tavimo
