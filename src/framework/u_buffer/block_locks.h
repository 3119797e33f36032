#pragma once
// Who holds what in a shared block, kept where a live peer can check it and
// where the kernel clears it when a process ends, however it ends: record
// locks (open-file-description locks, F_OFD_SETLK) on the shared memory
// object's descriptor. The locks lie far behind the end of any block, so they
// guard no bytes anybody reads, and the header's layout keeps its meaning for
// every peer.
//
//   byte 2^40             the receiver that laid the block out, for as long
//                         as it keeps the block open
//   byte 2^40 + 1 + id    the sender that reserved slot id, from reserving it
//                         until it has handed the item over (or freed it)
//
// A lock belongs to the open file description, so a process that opened the
// object once holds its locks through that one descriptor; another open of the
// same object, in this process or another, is another holder.

#include "framework/u_buffer/global_mem.h"

#include <bitset>

namespace tavimo {

// Takes the receiver's lock on the block open at `fd`: false when another
// live receiver holds it (or the descriptor takes no locks).
bool HoldBlockAsReceiver(int fd) noexcept;

// The slot locks one sender holds, through one descriptor of the block.
class SlotOwners {
public:
    explicit SlotOwners(int fd) noexcept : fd_(fd) {}
    SlotOwners(const SlotOwners&) = delete;
    SlotOwners& operator=(const SlotOwners&) = delete;
    ~SlotOwners();

    // Takes the lock of slot `id`: true when this sender holds it now (also
    // when it held it already), false when a live process holds it.
    bool Hold(UWord id) noexcept;
    // Gives the lock of slot `id` back (nothing when not held).
    void Release(UWord id) noexcept;
    bool Holds(UWord id) const noexcept { return id < MaxSlots && held_.test(id); }

private:
    int fd_;
    std::bitset<MaxSlots> held_;
};

} // namespace tavimo
