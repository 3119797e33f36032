// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The outcomes a traced operation stores in its error record: one named
// (Code, SubCode) pair per outcome. The numbers are part of the record's
// layout, as a log file or a receiving program reads them, and never change;
// the names are for the code and for people reading a log.

#include <array>
#include <cstdint>
#include <string_view>

namespace tavimo {

struct TErrorCode {
    std::uint8_t Code;
    std::uint16_t SubCode;
    friend constexpr bool operator==(const TErrorCode&, const TErrorCode&) = default;
};

// Code 0: success.

// Any traced step that succeeded.
inline constexpr TErrorCode ErrSuccess{0, 0};

// Code 1: the initialisations' mark. InitUnitError and InitObjectError set
// Code 1 and leave SubCode alone; no traced step stores it, so it is never
// reported.
inline constexpr TErrorCode ErrNoOutcomeYet{1, 0};

// Code 2: an exception was caught; Text holds its message.

// Task list "FInit": preparing the name list and the list's state threw.
inline constexpr TErrorCode ErrExceptionCaught{2, 0};

// Code 3: the object was used before its initialisation succeeded.

// Task list "_FInitFail": an operation on a list whose "FInit" did not succeed.
inline constexpr TErrorCode ErrNotInitialised{3, 1};

// Code 6: a memory block or pointer that the operation needs is missing.

// Buffer FAlloc or FSubscribe given no block; FSendItem on a slot whose item
// has no memory; a send or a kill on a buffer without a usable header.
inline constexpr TErrorCode ErrNoMemory{6, 5};

// Code 8: creating, sizing, finding or releasing an object or block failed.

// Buffer Pinit in shared mode: the header and items exceed 65535 bytes.
inline constexpr TErrorCode ErrSharedTooLarge{8, 1};
// An object or block is missing: creating the global task list or the task
// list's name list threw (Text names the statement), or FRestorBootState on a
// buffer without a header (Text "_PtGlobalMem").
inline constexpr TErrorCode ErrNotCreated{8, 2};
// Buffer Pinit in local mode: the header block or an item block could not be
// had.
inline constexpr TErrorCode ErrNoLocalBlock{8, 3};
// Buffer PDoneVirt: releasing the header block failed (Text "TGlobalMem").
// Releasing our own heap blocks cannot fail, so nothing stores it today; the
// pair keeps its meaning for readers of older logs.
inline constexpr TErrorCode ErrReleaseFailed{8, 4};
// Any traced operation on a shared block that a peer truncated under the
// buffer (Text "shared block lost"): the view now holds zeros, and the buffer
// answers with this instead of letting an access end the process.
inline constexpr TErrorCode ErrBlockLost{8, 5};

// Code 10: the request does not fit the buffer's mode, bounds or item states.

// Buffer FAlloc on a local buffer.
inline constexpr TErrorCode ErrLocalBuffer{10, 3};
// Buffer Pinit asked for more than 1100 items.
inline constexpr TErrorCode ErrTooManyItems{10, 4};
// Buffer FSendItem or FKillItem on a slot that is not reserved.
inline constexpr TErrorCode ErrItemNotReserved{10, 5};
// Buffer FSendItem on a slot already sent.
inline constexpr TErrorCode ErrItemAlreadySent{10, 6};
// Buffer FSendItem or FKillItem with a slot id beyond the buffer's slots.
inline constexpr TErrorCode ErrItemOutOfRange{10, 8};
// Buffer FSubscribe: the block does not carry the ready mark.
inline constexpr TErrorCode ErrBlockNotReady{10, 10};
// Buffer FSubscribe: the block announces more than 1100 items.
inline constexpr TErrorCode ErrBlockTooManyItems{10, 11};

struct TErrorCodeName {
    TErrorCode Value;
    std::string_view Name;
};

// Every outcome above with its name, as tools print it.
inline constexpr std::array<TErrorCodeName, 17> ErrorCodeNames = {{
    {ErrSuccess, "ErrSuccess"},
    {ErrNoOutcomeYet, "ErrNoOutcomeYet"},
    {ErrExceptionCaught, "ErrExceptionCaught"},
    {ErrNotInitialised, "ErrNotInitialised"},
    {ErrNoMemory, "ErrNoMemory"},
    {ErrSharedTooLarge, "ErrSharedTooLarge"},
    {ErrNotCreated, "ErrNotCreated"},
    {ErrNoLocalBlock, "ErrNoLocalBlock"},
    {ErrReleaseFailed, "ErrReleaseFailed"},
    {ErrBlockLost, "ErrBlockLost"},
    {ErrLocalBuffer, "ErrLocalBuffer"},
    {ErrTooManyItems, "ErrTooManyItems"},
    {ErrItemNotReserved, "ErrItemNotReserved"},
    {ErrItemAlreadySent, "ErrItemAlreadySent"},
    {ErrItemOutOfRange, "ErrItemOutOfRange"},
    {ErrBlockNotReady, "ErrBlockNotReady"},
    {ErrBlockTooManyItems, "ErrBlockTooManyItems"},
}};

// The name of an outcome, or "" for a pair no operation stores (a record
// from another program, or a damaged one).
constexpr std::string_view ErrorCodeName(std::uint8_t code, std::uint16_t subCode) {
    for (const TErrorCodeName& entry : ErrorCodeNames) {
        if (entry.Value == TErrorCode{code, subCode}) {
            return entry.Name;
        }
    }
    return {};
}

} // namespace tavimo
