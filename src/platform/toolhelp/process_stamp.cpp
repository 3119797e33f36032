// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolhelp/process_stamp.h"

#include "platform/os/posix_io.h"
#include "platform/toolhelp/proc_read.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tavimo {
namespace {

// The start time of process `pid`: field 22 of /proc/<pid>/stat, counted after
// the command name, which ends at the last ')' and may hold anything.
ProcRead StartTime(std::uint32_t pid, std::uint64_t& start) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const posix::Fd fd(posix::Sys(::open, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return FailedWith(errno);
    }
    char buffer[1024];
    const ssize_t n = posix::Sys(::read, fd.Get(), buffer, sizeof buffer - 1);
    if (n <= 0) {
        // An empty read: a process that ended meanwhile.
        return FailedRead(n);
    }
    buffer[n] = '\0';
    const char* at = std::strrchr(buffer, ')');
    if (at == nullptr) {
        return ProcRead::Unreadable;
    }
    // After ") ": field 3 (state) and on; the start time is field 22.
    ++at;
    for (int field = 3; field < 22 && at != nullptr; ++field) {
        at = std::strchr(at + 1, ' ');
    }
    if (at == nullptr) {
        return ProcRead::Unreadable;
    }
    ++at;
    const char* end = buffer + n;
    const auto [ptr, error] = std::from_chars(at, end, start);
    return error == std::errc() && ptr != at ? ProcRead::Read : ProcRead::Unreadable;
}

} // namespace

// The API's answers from StartTime's: an unknown start is 0, and a process
// whose entry cannot be read counts as running.
ProcessStamp OwnProcessStamp() {
    ProcessStamp stamp;
    stamp.pid = static_cast<std::uint32_t>(getpid());
    if (StartTime(stamp.pid, stamp.start) != ProcRead::Read) {
        stamp.start = 0;
    }
    return stamp;
}

bool StillRunning(const ProcessStamp& stamp) {
    std::uint64_t start = 0;
    switch (StartTime(stamp.pid, start)) {
    case ProcRead::Gone:
        return false;
    case ProcRead::Read:
        return start == stamp.start;
    case ProcRead::Unreadable:
        break;
    }
    return true;
}

} // namespace tavimo
