// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TErrorRec: the framework's 720-byte error record. It is appended to the error
// log and copied into another process's shared memory byte for byte, so its
// layout is a file and wire format: every offset below is binding.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace tavimo {

// A string of up to 100 characters: a length byte and 100 character bytes.
// Only the counted characters carry meaning; the bytes behind them keep what
// earlier, longer values left there.
struct RecordString {
    static constexpr std::size_t Capacity = 100;
    std::uint8_t Length;
    char Chars[Capacity];

    std::string_view view() const noexcept { return {Chars, Length}; }
    // Keeps the first 100 characters; the bytes behind them stay untouched.
    void Assign(std::string_view text) noexcept;
};
static_assert(sizeof(RecordString) == 101);

struct TErrorRec {
    std::uint8_t Trace;    // 0: never reported
    std::uint8_t TraceAll; // lowest bit 1: successes reported too
    std::uint8_t Err2File; // LogToFile: straight to the log; else channel when linked
    std::uint8_t Code;     // outcome of the last traced step
    std::uint16_t SubCode; // detail of Code
    std::uint8_t Reserved6[2];
    // A tag of the record, no address: records are written to logs that
    // others may read, so the field tells nothing about memory. Readers may
    // expect a non-zero number that each initialisation of a record in a
    // process takes in turn (1, 2, 3, ...), which tells the records of one
    // process apart; it means nothing across processes, and nobody needs it.
    std::uint32_t SubCodeRef;
    RecordString UnitLabel;
    RecordString ProgramFile;
    RecordString UnitName;
    RecordString TracePath;
    RecordString ObjClass;
    RecordString ObjLabel;
    RecordString Text;
    std::uint8_t Reserved719;
};

static_assert(sizeof(TErrorRec) == 720);
static_assert(offsetof(TErrorRec, Code) == 3);
static_assert(offsetof(TErrorRec, SubCode) == 4);
static_assert(offsetof(TErrorRec, SubCodeRef) == 8);
static_assert(offsetof(TErrorRec, UnitLabel) == 12);
static_assert(offsetof(TErrorRec, ProgramFile) == 113);
static_assert(offsetof(TErrorRec, UnitName) == 214);
static_assert(offsetof(TErrorRec, TracePath) == 315);
static_assert(offsetof(TErrorRec, ObjClass) == 416);
static_assert(offsetof(TErrorRec, ObjLabel) == 517);
static_assert(offsetof(TErrorRec, Text) == 618);
static_assert(offsetof(TErrorRec, Reserved719) == 719);

using TPError = TErrorRec*;

} // namespace tavimo
