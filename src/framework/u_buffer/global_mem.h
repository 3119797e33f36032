// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TGlobalMem: the header of the shared item buffer. It lies in memory that the
// receiver and every sender process see at once, so its layout is a format
// between processes, binding to the byte (little-endian, x86-64).
//
// The shared block is the 8818-byte header, SlotCount items of ItemSize bytes
// one after another from offset 8818, and one spare byte. A header that lives
// in a process's own heap is sizeof(TGlobalMem), 8820 bytes.

#include <cstddef>
#include <cstdint>

namespace tavimo {

using UWord = std::uint16_t;

// How a buffer holds its header.
enum class TOBufferMode : std::uint8_t {
    bmSubscriber = 0, // attached by FSubscribe to a header another process laid out
    bmShared = 1,     // laid out by FAlloc in memory the caller supplies
    bmLocal = 2,      // header and items in this process's heap
};

// One slot entry. Item is never an address: in a shared block it is the item's
// byte offset from the start of the block, in a local header the slot's number
// plus one in the buffer's own item table; 0 means the slot has no item.
struct TSlotEntry {
    std::uint32_t Item;
    std::uint8_t InUse; // 1: reserved by a sender
    std::uint8_t Sent;  // 1: marked sent
    std::uint8_t Reserved6[2];
};
static_assert(sizeof(TSlotEntry) == 8);
static_assert(offsetof(TSlotEntry, InUse) == 4);
static_assert(offsetof(TSlotEntry, Sent) == 5);

inline constexpr UWord MaxSlots = 1100;
inline constexpr std::uint8_t MaxSubscribers = 200;
inline constexpr std::uint8_t BufferReadyMark = 0xA5;
// Bytes of the header in a shared block; the items follow at this offset.
inline constexpr std::size_t GlobalMemHeaderSize = 8818;
// A shared block ends with one spare byte behind its items.
inline constexpr std::int32_t SharedBlockOverhead = 8819;
// A shared block must stay within this many bytes.
inline constexpr std::int32_t MaxSharedBlockSize = 65535;

struct TGlobalMem {
    std::uint8_t Mode;        // TOBufferMode of the buffer that laid it out
    std::uint8_t ReadyMark;   // BufferReadyMark once the layout is complete
    std::uint8_t Subscribers; // senders that subscribed, at most 200
    std::uint8_t Reserved3;
    UWord BootCount;        // slot count, written by the local layout and FRestorBootState
    UWord SlotCount;        // slots laid out; bound of FSendItem
    UWord ScanCount;        // slots FFindFree and PKillAll scan; bound of FKillItem
    UWord ItemSize;         // bytes of one item
    std::int32_t TotalSize; // bytes of the whole shared block
    TSlotEntry Slots[MaxSlots];
    UWord UsedCount; // slots reserved or sent
};
static_assert(offsetof(TGlobalMem, Mode) == 0);
static_assert(offsetof(TGlobalMem, ReadyMark) == 1);
static_assert(offsetof(TGlobalMem, Subscribers) == 2);
static_assert(offsetof(TGlobalMem, Reserved3) == 3);
static_assert(offsetof(TGlobalMem, BootCount) == 4);
static_assert(offsetof(TGlobalMem, SlotCount) == 6);
static_assert(offsetof(TGlobalMem, ScanCount) == 8);
static_assert(offsetof(TGlobalMem, ItemSize) == 10);
static_assert(offsetof(TGlobalMem, TotalSize) == 12);
static_assert(offsetof(TGlobalMem, Slots) == 16);
static_assert(offsetof(TGlobalMem, UsedCount) == 8816);
static_assert(offsetof(TGlobalMem, UsedCount) + sizeof(UWord) == GlobalMemHeaderSize);
static_assert(sizeof(TGlobalMem) == 8820);
// Every field lies at a multiple of its width from a 4-byte aligned block
// start, which is what the atomic accesses to it need.
static_assert(alignof(TGlobalMem) == 4);

} // namespace tavimo
