#pragma once
// Runs a piece of a test in a real child process (fork) and gives back its
// exit code. The child leaves with _exit, so it never runs the parent's
// exit-time clean-up (such as removing the parent's message queue).

#include <cstdlib>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::testing {

// Starts `body` in a child; returns its pid.
inline pid_t StartChild(const std::function<int()>& body) {
    const pid_t pid = fork();
    if (pid == 0) {
        int code = 99;
        try {
            code = body();
        } catch (...) {
            code = 98;
        }
        _exit(code);
    }
    return pid;
}

// Waits for a child; its exit code, or -1 when it did not exit normally.
inline int WaitChild(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

inline int RunChild(const std::function<int()>& body) {
    return WaitChild(StartChild(body));
}

} // namespace tavimo::testing
