// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_error/u_error.h"

#include "framework/u_error/error_channel.h"
#include "framework/u_error/error_log.h"
#include "platform/os/application.h"
#include "platform/text/win1252.h"

#include <atomic>
#include <cstring>
#include <string>

namespace tavimo {
namespace {

// SubCodeRef keeps its place and 32-bit width in the record, which is a file
// and wire format. It holds the next number of a per-process count of record
// initialisations, never bits of an address: a log file is often readable by
// others, and an address would tell them about the process's memory layout.
std::uint32_t NextRecordTag() {
    static std::atomic<std::uint32_t> count{0};
    std::uint32_t tag = 0;
    while (tag == 0) { // 0 is skipped when the count wraps
        tag = count.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    return tag;
}

// The running program's file name, without directory, in the record's code
// page (the file system gives UTF-8).
std::string ProgramFileName() {
    return Utf8ToWin1252(ExeFileName());
}

bool IsReported(const TErrorRec& rec) {
    return rec.Trace != 0 && (rec.Code != ErrSuccess.Code || (rec.TraceAll & 1U) != 0);
}

void Route(const TErrorRec& rec) {
    if (rec.Err2File == LogToFile) {
        WriteErrorLog(rec);
        return;
    }
    if (ErrorChannel == nullptr || !ErrorChannel->Linked()) {
        WriteErrorLog(rec);
        return;
    }
    std::byte* slot = ErrorChannel->FGetErrorSlot();
    if (slot == nullptr) {
        WriteErrorLog(rec);
        return;
    }
    std::memcpy(slot, &rec, sizeof rec);
    if (!ErrorChannel->FSendSlot()) {
        WriteErrorLog(rec);
    }
}

} // namespace

void InitUnitError(TErrorRec& unitRec, std::string_view unitLabel, std::string_view unitName) {
    unitRec.Trace = 1;
    unitRec.TraceAll = 0;
    unitRec.Err2File = LogToFile;
    unitRec.Code = ErrNoOutcomeYet.Code;
    unitRec.SubCodeRef = NextRecordTag();
    unitRec.UnitLabel.Assign(unitLabel);
    unitRec.ProgramFile.Assign(ProgramFileName());
    unitRec.UnitName.Assign(unitName);
    unitRec.TracePath.Length = 0;
    unitRec.ObjClass.Length = 0;
    unitRec.ObjLabel.Length = 0;
    unitRec.Text.Length = 0;
}

void InitObjectError(const TErrorRec& unitRec, TErrorRec& objRec, std::string_view className,
                     std::string_view objLabel, std::uint8_t err2File) {
    objRec.Err2File = err2File;
    objRec.Code = ErrNoOutcomeYet.Code;
    objRec.SubCodeRef = NextRecordTag();
    objRec.UnitLabel.Assign(unitRec.UnitLabel.view());
    objRec.ProgramFile.Assign(unitRec.ProgramFile.view());
    objRec.UnitName.Assign(unitRec.UnitName.view());
    objRec.TracePath.Length = 0;
    objRec.ObjClass.Assign(className);
    objRec.ObjLabel.Assign(objLabel);
    objRec.Text.Length = 0;
}

std::uint8_t EnterProc(TErrorRec& rec, std::string_view name) {
    name = name.substr(0, 255);
    if (rec.TracePath.Length + name.size() >= 255) {
        rec.TracePath.Assign("...");
    }
    const std::uint8_t previous = rec.TracePath.Length;
    std::string path(rec.TracePath.view());
    path += '\\';
    path += name;
    rec.TracePath.Assign(path);
    return previous;
}

void RestoreTrace(TErrorRec& rec, std::uint8_t length) {
    rec.TracePath.Length = length;
}

TPError ReportError(std::uint8_t restoreLength, TErrorRec& rec, std::uint8_t code,
                    std::uint16_t subCode, std::string_view text) {
    rec.Code = code;
    rec.SubCode = subCode;
    rec.Text.Assign(text);
    if (IsReported(rec)) {
        Route(rec);
    }
    RestoreTrace(rec, restoreLength);
    return &rec;
}

} // namespace tavimo
