#pragma once
// Runs a piece of a test in a real child process (fork) and gives back its
// exit code.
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
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavimo::testing {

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

} // namespace tavimo::testing
