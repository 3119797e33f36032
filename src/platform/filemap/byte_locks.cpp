// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filemap/byte_locks.h"

#include "platform/os/posix_io.h"

#include <fcntl.h>

namespace tavimo {
namespace {

bool SetLock(int fd, short type, std::int64_t at) noexcept {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(at);
    lock.l_len = 1;
    return posix::Sys(::fcntl, fd, F_OFD_SETLK, &lock) == 0;
}

} // namespace

bool LockByte(int fd, std::int64_t at) noexcept {
    return fd >= 0 && SetLock(fd, F_WRLCK, at);
}

void UnlockByte(int fd, std::int64_t at) noexcept {
    if (fd >= 0) {
        SetLock(fd, F_UNLCK, at);
    }
}

bool ByteLockedByOther(int fd, std::int64_t at) noexcept {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = static_cast<off_t>(at);
    lock.l_len = 1;
    return posix::Sys(::fcntl, fd, F_OFD_GETLK, &lock) != 0 || lock.l_type != F_UNLCK;
}

} // namespace tavimo
