#include "framework/u_buffer/block_locks.h"

#include "platform/filemap/byte_locks.h"

#include <cstdint>

namespace tavimo {
namespace {

constexpr std::int64_t ReceiverLock = std::int64_t{1} << 40;

std::int64_t SlotLock(UWord id) noexcept {
    return ReceiverLock + 1 + id;
}

} // namespace

bool HoldBlockAsReceiver(int fd) noexcept {
    return LockByte(fd, ReceiverLock);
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
    if (!LockByte(fd_, SlotLock(id))) {
        return false;
    }
    held_.set(id);
    return true;
}

void SlotOwners::Release(UWord id) noexcept {
    if (!Holds(id)) {
        return;
    }
    UnlockByte(fd_, SlotLock(id));
    held_.reset(id);
}

} // namespace tavimo
