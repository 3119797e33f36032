// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Small helpers for the buffer tests: zero-filled blocks (byte arrays from new,
// so aligned as a view would be, and the storage of whatever the header holds) and
// little-endian reads of the header's bytes.

#include "framework/u_buffer/u_buffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sched.h>

namespace tavimo::test {

class Block {
public:
    explicit Block(std::size_t size) : bytes_(new std::byte[size]()), size_(size) {}
    std::byte* Data() { return bytes_.get(); }
    std::size_t Size() const { return size_; }
    std::uint8_t U8(std::size_t off) { return static_cast<std::uint8_t>(Data()[off]); }
    std::uint16_t U16(std::size_t off) {
        return static_cast<std::uint16_t>(U8(off) | (U8(off + 1) << 8));
    }
    std::uint32_t U32(std::size_t off) {
        return static_cast<std::uint32_t>(U16(off)) |
               (static_cast<std::uint32_t>(U16(off + 2)) << 16);
    }
    void Put8(std::size_t off, std::uint8_t v) { Data()[off] = std::byte{v}; }
    void Put16(std::size_t off, std::uint16_t v) {
        Put8(off, static_cast<std::uint8_t>(v));
        Put8(off + 1, static_cast<std::uint8_t>(v >> 8));
    }

private:
    std::unique_ptr<std::byte[]> bytes_;
    std::size_t size_;
};

// Offsets of the header, written out as numbers on purpose: the tests check
// the layout, not the structure that implements it.
inline constexpr std::size_t HdrMode = 0, HdrReady = 1, HdrSubscribers = 2, HdrReserved = 3,
                             HdrBootCount = 4, HdrSlotCount = 6, HdrScanCount = 8, HdrItemSize = 10,
                             HdrTotalSize = 12, HdrSlots = 16, HdrUsedCount = 8816, HdrItems = 8818;
inline constexpr std::size_t SlotItem(std::size_t i) {
    return HdrSlots + 8 * i;
}
inline constexpr std::size_t SlotInUse(std::size_t i) {
    return HdrSlots + 8 * i + 4;
}
inline constexpr std::size_t SlotSent(std::size_t i) {
    return HdrSlots + 8 * i + 5;
}

// Reserves a slot, waiting while every slot is taken (a receiver in another
// process frees them): the slot's id, with `item` pointing at its memory.
inline std::uint16_t ReserveSlot(TOBuffer& buf, std::byte*& item) {
    for (;;) {
        std::uint16_t id = buf.FFindFree(item);
        if (item != nullptr) {
            return id;
        }
        ::sched_yield();
    }
}

// A shared block of the size a receiver maps for count items of itemSize.
inline std::size_t SharedBlockSize(std::size_t count, std::size_t itemSize) {
    return count * itemSize + 8819;
}

} // namespace tavimo::test
