// SPDX-License-Identifier: GPL-3.0-or-later
// Tool-help snapshots read from /proc. See toolhelp.h for the snapshot order.

#include "platform/os/posix_io.h"
#include "platform/text/win1252.h"
#include "platform/toolhelp/proc_read.h"
#include "platform/toolhelp/toolhelp.h"

#include <cerrno>
#include <charconv>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {
namespace {

// A /proc entry's name as a process or thread id; false for other entries.
bool ParseId(const char* name, std::uint32_t& id) {
    const std::string_view text(name);
    if (text.empty() || text[0] < '1' || text[0] > '9') {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id);
    return error == std::errc() && end == text.data() + text.size();
}

// Reads a directory's entries a small batch at a time. readdir() asks the
// kernel for 32 KiB of entries at once, which in /proc means generating an
// entry for nearly every process on the machine; a walk that stops after 31
// processes should pay only for the entries it reads.
class DirReader {
public:
    // Takes ownership of `fd` (an open directory); -1 reads nothing.
    explicit DirReader(int fd) : fd_(fd) {}

    int fd() const { return fd_.Get(); }

    // The next entry's name, or nullptr at the end (or on an error).
    const char* Next() {
        if (!fd_) {
            return nullptr;
        }
        if (pos_ >= len_) {
            const ssize_t n = posix::Sys(::getdents64, fd_.Get(), buffer_, sizeof buffer_);
            if (n <= 0) {
                return nullptr;
            }
            len_ = static_cast<std::size_t>(n);
            pos_ = 0;
        }
        const auto* entry = reinterpret_cast<const struct dirent64*>(buffer_ + pos_);
        pos_ += entry->d_reclen;
        return entry->d_name;
    }

private:
    posix::Fd fd_;
    alignas(8) char buffer_[2048];
    std::size_t len_ = 0;
    std::size_t pos_ = 0;
};

std::unique_ptr<DirReader> OpenDir(int at, const char* path) {
    return std::make_unique<DirReader>(
        posix::Sys(::openat, at, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// The executable's file name without directory. A process whose executable
// cannot be read (a zombie, an executable that was replaced) is named by its
// command name instead.
ProcRead ReadExeName(int procFd, const std::string& pid, std::string& name) {
    char buffer[4096];
    const std::string exe = pid + "/exe";
    const ssize_t n = posix::Sys(::readlinkat, procFd, exe.c_str(), buffer, sizeof buffer);
    if (n > 0 && static_cast<std::size_t>(n) < sizeof buffer) {
        std::string_view target(buffer, static_cast<std::size_t>(n));
        constexpr std::string_view deleted = " (deleted)";
        if (target.ends_with(deleted)) {
            target.remove_suffix(deleted.size());
        }
        const std::size_t slash = target.rfind('/');
        if (slash != std::string_view::npos) {
            target.remove_prefix(slash + 1);
        }
        if (!target.empty()) {
            name = Utf8ToWin1252(target);
            return ProcRead::Read;
        }
    }
    const std::string comm = pid + "/comm";
    const posix::Fd fd(posix::Sys(::openat, procFd, comm.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) {
        return FailedWith(errno);
    }
    const ssize_t got = posix::Sys(::read, fd.Get(), buffer, sizeof buffer);
    if (got <= 0) {
        return FailedRead(got);
    }
    std::string_view text(buffer, static_cast<std::size_t>(got));
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    name = Utf8ToWin1252(text);
    return ProcRead::Read;
}

class ProcSnapshot : public ToolhelpSnapshot {
public:
    ProcSnapshot() : uid_(::geteuid()) {}

    bool Process32First(ToolhelpProcess& entry) override {
        processes_ = OpenProc();
        return Process32Next(entry);
    }

    bool Process32Next(ToolhelpProcess& entry) override {
        std::string pid;
        std::uint32_t id = 0;
        while (NextOwnProcess(processes_, pid, id)) {
            // A process that cannot be named, gone or not, is left out of
            // the list: the walk's answer has no place for it.
            std::string name;
            if (ReadExeName(processes_->fd(), pid, name) == ProcRead::Read) {
                entry.th32ProcessID = id;
                entry.szExeFile = std::move(name);
                return true;
            }
        }
        return false;
    }

    bool Thread32First(ToolhelpThread& entry) override {
        threadProcesses_ = OpenProc();
        tasks_.reset();
        return Thread32Next(entry);
    }

    bool Thread32Next(ToolhelpThread& entry) override {
        for (;;) {
            if (tasks_) {
                while (const char* name = tasks_->Next()) {
                    std::uint32_t tid = 0;
                    if (ParseId(name, tid)) {
                        entry.th32ThreadID = tid;
                        entry.th32OwnerProcessID = taskOwner_;
                        return true;
                    }
                }
                tasks_.reset();
            }
            std::string pid;
            if (!NextOwnProcess(threadProcesses_, pid, taskOwner_)) {
                return false;
            }
            tasks_ = OpenDir(threadProcesses_->fd(), (pid + "/task").c_str());
        }
    }

private:
    static std::unique_ptr<DirReader> OpenProc() { return OpenDir(AT_FDCWD, "/proc"); }

    // The next process of the calling user in `dir`. /proc/<pid> belongs to
    // the process's effective user, the one whose rights decide who may reach
    // it.
    bool NextOwnProcess(const std::unique_ptr<DirReader>& dir, std::string& pid,
                        std::uint32_t& id) const {
        if (!dir) {
            return false;
        }
        while (const char* name = dir->Next()) {
            if (!ParseId(name, id)) {
                continue;
            }
            struct stat st {};
            if (posix::Sys(::fstatat, dir->fd(), name, &st, 0) != 0 || st.st_uid != uid_) {
                continue;
            }
            pid = name;
            return true;
        }
        return false;
    }

    uid_t uid_;
    std::unique_ptr<DirReader> processes_;
    std::unique_ptr<DirReader> threadProcesses_;
    std::unique_ptr<DirReader> tasks_;
    std::uint32_t taskOwner_ = 0;
};

class ProcSnapshotSource : public SnapshotSource {
public:
    SnapshotHandle CreateToolhelp32Snapshot() override { return std::make_unique<ProcSnapshot>(); }
};

} // namespace

SnapshotSource& SystemSnapshots() {
    static ProcSnapshotSource source;
    return source;
}

} // namespace tavimo
