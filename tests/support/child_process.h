// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Child processes of the tests and benchmarks, started one way: a piece of a
// test runs in a forked child (StartChild), and a program is started in such
// a child (StartProgram).
//
// A forked child never returns into the test runner: it leaves with _exit on
// every path, after the body returns and after the body throws, so it never
// runs the runner's remaining tests, its exit-time clean-up (such as removing
// the parent's message queue) or the parent's destructors. Exit codes: what
// the body returns (keep it below ChildThrew), ChildThrew when it threw.

#include <cerrno>
#include <chrono>
#include <csignal>
#include <functional>
#include <memory>
#include <string>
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
// signal ended it) or is no child of ours.
inline int WaitChild(pid_t pid) {
    int status = 0;
    pid_t got = -1;
    do {
        got = waitpid(pid, &status, 0);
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
// process used.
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

} // namespace tavimo::test
