// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Child processes of the tests and benchmarks, started one way: a piece of a
// test runs in a forked child (StartChild), and a program is started in such
// a child (StartProgram). What passes between a parent and its child goes
// through a ChildPipe; a child that reports back, and may stay until
// released, is a ReportingChild.
//
// A forked child never returns into the test runner: it leaves with _exit on
// every path, after the body returns and after the body throws, so it never
// runs the runner's remaining tests, its exit-time clean-up (such as removing
// the parent's message queue) or the parent's destructors. Exit codes: what
// the body returns (keep it below ChildThrew), ChildThrew when it threw.

#include "platform/os/posix_io.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavimo::test {

// Exit code of a child whose body threw.
inline constexpr int ChildThrew = 125;

// Starts `body` in a child; returns its pid, or -1 when fork failed.
inline pid_t StartChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid != 0) {
        return pid;
    }
    int code = ChildThrew;
    try {
        code = body();
    } catch (...) {
        code = ChildThrew;
    }
    _exit(code);
}

// Waits for a child; its exit code, or -1 when it did not exit normally (a
// signal ended it) or is no child of ours. With `usage`, what the child used
// is stored there.
inline int WaitChild(pid_t pid, rusage* usage = nullptr) {
    int status = 0;
    pid_t got = -1;
    do {
        got = wait4(pid, &status, 0, usage);
    } while (got < 0 && errno == EINTR);
    if (got != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

// As WaitChild, but gives the child at most `limit`; a child still running
// then is killed and counts as not exited (-1), so that a child that hangs
// fails the test instead of hanging it.
inline int WaitChildFor(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    int status = 0;
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid) {
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        if (got < 0 && errno != EINTR) {
            return -1;
        }
        if (std::chrono::steady_clock::now() >= end) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Ends a child at once and reaps it.
inline void KillChild(pid_t pid) {
    if (pid > 0) {
        kill(pid, SIGKILL);
        WaitChild(pid);
    }
}

inline int RunChild(const std::function<int()>& body) {
    return WaitChild(StartChild(body));
}

// A program to start.
struct Launch {
    std::vector<std::string> argv; // argv[0] is looked up in PATH unless told otherwise:
    std::string program;           // the program's path, when it is not argv[0]
    int exeFd = -1;                // the program, opened beforehand (run with fexecve)
    // NAME=VALUE set in the child; NAME alone removes it.
    std::vector<std::string> env;
    bool clearEnvironment = false; // start from an empty environment, then `env`
    std::string input;             // file on standard input; empty: /dev/null
    std::string workDir;           // empty: the parent's
    std::string output;            // file that takes stdout and stderr; empty: /dev/null
    int stdoutFd = -1;             // takes stdout in place of `output`
    int stderrFd = -1;             // takes stderr in place of `output`
    int inheritFd = -1;            // kept open in the child (a server's report pipe)
    // Runs in the child after the redirections, just before the program
    // starts (switching user, waiting for a go); false ends the child with 126.
    std::function<bool()> beforeExec;
};

// Exit codes of a child whose program did not start.
inline constexpr int ProgramNotPrepared = 126; // redirection, folder or beforeExec failed
inline constexpr int ProgramNotFound = 127;    // exec failed

// Starts the program in a child made by StartChild; its pid, or -1 when fork
// failed. Only the descriptors named in `launch` reach the program.
pid_t StartProgram(const Launch& launch);

// Ends `pid` (SIGTERM, then SIGKILL after `graceMs`) and reaps it; what the
// process used. A pid that is not a process's (0 or less) is left alone.
rusage EndProcess(pid_t pid, int graceMs = 2000);

// A started program that is ended when its owner goes (a server whose set-up
// fails half-way leaves nothing running).
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const Launch& launch) : pid_(StartProgram(launch)) {}
    ~ChildProcess() {
        if (pid_ > 0) {
            EndProcess(pid_);
        }
    }
    ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_) { other.pid_ = -1; }
    ChildProcess& operator=(ChildProcess&& other) noexcept {
        std::swap(pid_, other.pid_);
        return *this;
    }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

private:
    pid_t pid_ = -1;
};

// Reads lines from a pipe through a buffer of its own (a protocol stream runs
// to thousands of lines per program started).
class LineReader {
public:
    explicit LineReader(int fd) : fd_(fd) {}
    // The next line within `timeoutMs`; false on time-out or end of file.
    bool Next(std::string& line, int timeoutMs);

private:
    int fd_;
    std::string buffer_;
};

// A pipe between a parent and the child it starts, made before StartChild: a
// child's report read back by the parent, or the parent's release of a child
// that waits. After the start each process closes the end it does not use,
// so that a reader sees the end of the pipe once the writer is done or gone.
// Both ends are close-on-exec: a program started later never holds them.
class ChildPipe {
public:
    ChildPipe() {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) == 0) {
            read_ = posix::Fd(fds[0]);
            write_ = posix::Fd(fds[1]);
        }
    }
    bool Ok() const { return static_cast<bool>(read_); }
    int ReadEnd() const { return read_.Get(); }
    int WriteEnd() const { return write_.Get(); }
    void CloseRead() { read_.Close(); }
    void CloseWrite() { write_.Close(); }

    // Writes all of `data`; false when the pipe took less.
    bool Write(const void* data, std::size_t size) {
        return posix::WriteFull(write_.Get(), data, size);
    }
    bool Write(std::string_view text) { return posix::WriteFull(write_.Get(), text); }
    // Reads exactly `size` bytes; false when the pipe ended first.
    bool Read(void* data, std::size_t size) {
        return posix::ReadFull(read_.Get(), data, size) == static_cast<ssize_t>(size);
    }
    // Everything until every write end is closed.
    std::string ReadToEnd() {
        std::string text;
        posix::ReadToEnd(read_.Get(), text);
        return text;
    }

private:
    posix::Fd read_;
    posix::Fd write_;
};

// The child's side of a ReportingChild: what it reports, and its stay.
class ChildLink {
public:
    ChildLink(ChildPipe& report, ChildPipe& release) : report_(report), release_(release) {}
    bool Report(const void* data, std::size_t size) { return report_.Write(data, size); }
    bool Report(std::string_view text) { return report_.Write(text); }
    // Ends the report and waits until the parent releases the child: what
    // the child holds now (a lock, a mapping, a folder in use) stays held.
    void Stay() {
        report_.CloseWrite();
        release_.ReadToEnd();
    }

private:
    ChildPipe& report_;
    ChildPipe& release_;
};

// A child that reports to its parent and may stay until released. `body`
// runs in a child made by StartChild, reports through its ChildLink and
// returns the child's exit code; the constructor returns once the report is
// complete (the body called Stay, returned or died). The child is released
// and reaped by Finish, or when the object goes.
class ReportingChild {
public:
    explicit ReportingChild(const std::function<int(ChildLink& link)>& body) {
        ChildPipe report;
        if (!report.Ok() || !release_.Ok()) {
            return;
        }
        pid_ = StartChild([&] {
            report.CloseRead();
            release_.CloseWrite();
            ChildLink link(report, release_);
            return body(link);
        });
        report.CloseWrite();
        release_.CloseRead();
        if (pid_ > 0) {
            report_ = report.ReadToEnd();
        }
    }
    ~ReportingChild() { Finish(); }
    ReportingChild(const ReportingChild&) = delete;
    ReportingChild& operator=(const ReportingChild&) = delete;

    // False when the child could not be started.
    bool Started() const { return pid_ > 0; }
    const std::string& Report() const { return report_; }
    // Releases the child and waits for it: its exit code as WaitChild gives
    // it; -1 when it was not started or is already finished.
    int Finish() {
        release_.CloseWrite();
        const int code = pid_ > 0 ? WaitChild(pid_) : -1;
        pid_ = -1;
        return code;
    }

private:
    pid_t pid_ = -1;
    ChildPipe release_;
    std::string report_;
};

} // namespace tavimo::test
