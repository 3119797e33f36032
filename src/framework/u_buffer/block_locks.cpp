#include "framework/u_buffer/block_locks.h"

#include <cerrno>
#include <fcntl.h>

namespace tavimo {
namespace {

constexpr off_t ReceiverLock = off_t{1} << 40;

off_t SlotLock(UWord id) noexcept {
    return ReceiverLock + 1 + id;
}

bool Lock(int fd, short type, off_t at) noexcept {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = at;
    lock.l_len = 1;
    int rc = 0;
    do {
        rc = ::fcntl(fd, F_OFD_SETLK, &lock);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace

bool HoldBlockAsReceiver(int fd) noexcept {
    return fd >= 0 && Lock(fd, F_WRLCK, ReceiverLock);
}

SlotOwners::~SlotOwners() {
    for (std::size_t id = 0; id < MaxSlots; ++id) {
        Release(static_cast<UWord>(id));
    }
}

bool SlotOwners::Hold(UWord id) noexcept {
    if (id >= MaxSlots) {
        return false;
    }
    if (held_.test(id)) {
        return true;
    }
    if (!Lock(fd_, F_WRLCK, SlotLock(id))) {
        return false;
    }
    held_.set(id);
    return true;
}

void SlotOwners::Release(UWord id) noexcept {
    if (!Holds(id)) {
        return;
    }
    Lock(fd_, F_UNLCK, SlotLock(id));
    held_.reset(id);
}

} // namespace tavimo
