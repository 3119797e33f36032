#pragma once
// Runs a piece of a test in a forked child: to keep the test runner's state
// clean (limits, signals, mounts, user ids), and with a time limit for a test
// of something that must not hang, which then fails instead of hanging.

#include <chrono>
#include <csignal>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace tavimo::testing {

// Starts `body` in a child that leaves with _exit on every path (its return
// value, 98 after an exception), so it never returns into the test runner.
inline pid_t StartChild(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        ::_exit(code);
    }
    return pid;
}

// Runs `body` in a child and gives its exit code (or 128 + the signal).
inline int RunInChild(const std::function<int()>& body) {
    int status = 0;
    ::waitpid(StartChild(body), &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The child's exit code (128 + the signal when one ended it), or nothing when
// it was still running after `limit` (it is then killed).
inline std::optional<int> RunInChildWithin(const std::function<int()>& body,
                                           std::chrono::milliseconds limit) {
    const pid_t pid = StartChild(body);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace tavimo::testing
