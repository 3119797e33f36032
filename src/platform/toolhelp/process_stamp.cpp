// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/toolhelp/process_stamp.h"

#include "platform/os/posix_io.h"

#include <cerrno>
#include <charconv>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace tavimo {
namespace {

enum class Found { Yes, Gone, Unknown };

// The start time of process `pid`: field 22 of /proc/<pid>/stat, counted after
// the command name, which ends at the last ')' and may hold anything.
Found StartTime(std::uint32_t pid, std::uint64_t& start) {
    const std::string path = "/proc/" + std::to_string(pid) + "/stat";
    const posix::Fd fd(posix::Sys(::open, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return errno == ENOENT || errno == ESRCH ? Found::Gone : Found::Unknown;
    }
    char buffer[1024];
    const ssize_t n = posix::Sys(::read, fd.Get(), buffer, sizeof buffer - 1);
    if (n <= 0) {
        return n == 0 ? Found::Gone : Found::Unknown; // a process that ended meanwhile
    }
    buffer[n] = '\0';
    const char* at = std::strrchr(buffer, ')');
    if (at == nullptr) {
        return Found::Unknown;
    }
    // After ") ": field 3 (state) and on; the start time is field 22.
    ++at;
    for (int field = 3; field < 22 && at != nullptr; ++field) {
        at = std::strchr(at + 1, ' ');
    }
    if (at == nullptr) {
        return Found::Unknown;
    }
    ++at;
    const char* end = buffer + n;
    const auto [ptr, error] = std::from_chars(at, end, start);
    return error == std::errc() && ptr != at ? Found::Yes : Found::Unknown;
}

} // namespace

ProcessStamp OwnProcessStamp() {
    ProcessStamp stamp;
    stamp.pid = static_cast<std::uint32_t>(getpid());
    if (StartTime(stamp.pid, stamp.start) != Found::Yes) {
        stamp.start = 0;
    }
    return stamp;
}

bool StillRunning(const ProcessStamp& stamp) {
    std::uint64_t start = 0;
    switch (StartTime(stamp.pid, start)) {
    case Found::Gone:
        return false;
    case Found::Yes:
        return start == stamp.start;
    case Found::Unknown:
        break;
    }
    return true;
}

} // namespace tavimo
