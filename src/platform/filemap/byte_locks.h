// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Locks on single bytes of a shared object's descriptor (open-file-description
// record locks, F_OFD_SETLK), which the kernel drops when their holder's last
// descriptor closes, however the process ends: a live peer tells from a lock
// whether its holder is still there (docs/design/shared_views.md).

#include <cstdint>

namespace tavimo {

// Takes an exclusive lock on byte `at` of the file open at `fd`, without
// waiting: false when another open file description holds it (or the
// descriptor takes no locks).
bool LockByte(int fd, std::int64_t at) noexcept;

// Gives the lock on byte `at` back (nothing when it was not held).
void UnlockByte(int fd, std::int64_t at) noexcept;

// True when another open file description than the one of `fd` holds a lock
// on byte `at`. A failed query counts as held: the caller then leaves alone
// what the lock guards.
bool ByteLockedByOther(int fd, std::int64_t at) noexcept;

} // namespace tavimo
