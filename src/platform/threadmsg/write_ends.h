// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The write ends a thread's posts have opened, kept per thread so that a post
// to a known target is one write (opening the FIFO by path for every post
// halves the rate). At most kMaxWriteEnds targets are kept; they close when
// their thread ends. A child made by fork drops the ones it inherited: they
// were opened by its parent, and a process that changes its user after fork,
// as a privilege-dropping child does, must pass the permission check itself.

#include "platform/os/posix_io.h"
#include "platform/threadmsg/thread_messages.h"

#include <cstddef>

namespace tavimo {

inline constexpr std::size_t kMaxWriteEnds = 32;

// The kept write end of the queue of `thread`, or -1 when none is kept.
int KeptWriteEnd(ThreadId thread);

// Keeps `fd` as the write end of the queue of `thread`, which has none kept;
// with kMaxWriteEnds kept already, the oldest one is closed.
void KeepWriteEnd(ThreadId thread, posix::Fd fd);

// Closes the kept write end of the queue of `thread` (its reader has gone).
void ForgetWriteEnd(ThreadId thread);

} // namespace tavimo
