// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filemap/byte_locks.h"

#include "platform/os/posix_io.h"

#include <fcntl.h>
#include <system_error>

namespace tavimo {
namespace {

// Each lock step reports a failure as the errno of fcntl; the functions of the
// API turn it into their answer.
struct flock ByteRange(short type, std::int64_t at) noexcept {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(at);
    lock.l_len = 1;
    return lock;
}

std::error_code SetLock(int fd, short type, std::int64_t at) noexcept {
    struct flock lock = ByteRange(type, at);
    return posix::Sys(::fcntl, fd, F_OFD_SETLK, &lock) == 0 ? std::error_code()
                                                            : posix::LastError();
}

// Whether another open file description holds byte `at`, in `held`.
std::error_code QueryLock(int fd, std::int64_t at, bool& held) noexcept {
    struct flock lock = ByteRange(F_WRLCK, at);
    if (posix::Sys(::fcntl, fd, F_OFD_GETLK, &lock) != 0) {
        return posix::LastError();
    }
    held = lock.l_type != F_UNLCK;
    return {};
}

} // namespace

bool LockByte(int fd, std::int64_t at) noexcept {
    return fd >= 0 && !SetLock(fd, F_WRLCK, at);
}

void UnlockByte(int fd, std::int64_t at) noexcept {
    if (fd >= 0) {
        (void)SetLock(fd, F_UNLCK, at);
    }
}

bool ByteLockedByOther(int fd, std::int64_t at) noexcept {
    bool held = false;
    return QueryLock(fd, at, held) || held;
}

} // namespace tavimo
