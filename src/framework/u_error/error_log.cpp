// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_error/error_log.h"

#include "platform/os/message_box.h"
#include "platform/os/record_file.h"
#include "platform/text/win1252.h"

namespace tavimo {
namespace {

// The record's ProgramFile holds at most 100 characters, so the derived name
// (at most 104) always fits this capacity.
constexpr std::uint16_t LogNameCapacity = 256;

} // namespace

bool ReplaceExt(std::string& name, std::uint16_t capacity, std::string_view ext) {
    const std::string_view newExt = ext.substr(0, 3);
    const std::size_t n = name.size();
    std::size_t start = 0; // index where the new extension goes
    if (n >= 4 && name[n - 4] == '.') {
        start = n - 3;
    } else {
        if (static_cast<long>(n + 1 + newExt.size()) > static_cast<long>(capacity) - 1) {
            return false;
        }
        name.resize(n);
        name.push_back('.');
        start = n + 1;
    }
    name.resize(start);
    name.append(newExt);
    return true;
}

std::string ErrorLogName(const TErrorRec& rec) {
    std::string name(rec.ProgramFile.view());
    if (name.empty()) {
        return "Unknow.LOG";
    }
    ReplaceExt(name, LogNameCapacity, "LOG");
    return name;
}

bool WriteErrorLog(const TErrorRec& rec) {
    // Record strings are Windows-1252; the file system speaks UTF-8. The name
    // has no directory part, so it is opened in the current directory.
    const std::string path = Win1252ToUtf8(ErrorLogName(rec));

    switch (AppendRecord(path, &rec, sizeof rec, LogLockLimit)) {
    case AppendResult::Appended:
        return true;
    case AppendResult::CannotOpen:
        Dialogs().ShowMessage(LogCreateFailedMessage);
        return false;
    case AppendResult::CannotWrite:
        break;
    }
    Dialogs().ShowMessage(LogWriteFailedMessage);
    return false;
}

} // namespace tavimo
