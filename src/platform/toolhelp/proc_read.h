// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// How reading a process's entry in /proc ended: the one answer of the
// tool-help module's readers. A process may end at any moment of a walk, and
// its entry then vanishes; that is not an error but the answer Gone, which
// the walks act on (they leave the process out) apart from a read that
// failed for another reason (Unreadable).

#include <cerrno>
#include <sys/types.h>

namespace tavimo {

enum class ProcRead {
    Read,       // the entry was read
    Gone,       // the process has ended (its entry vanished, or read empty)
    Unreadable, // any other failure
};

// The answer for an open or read of /proc/<pid>/... that failed with `error`
// (errno).
inline ProcRead FailedWith(int error) noexcept {
    return error == ENOENT || error == ESRCH ? ProcRead::Gone : ProcRead::Unreadable;
}

// The answer for a read that gave `n` bytes (0 or less: it failed).
inline ProcRead FailedRead(ssize_t n) noexcept {
    return n == 0 ? ProcRead::Gone : FailedWith(errno);
}

} // namespace tavimo
