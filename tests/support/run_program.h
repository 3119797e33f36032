// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs a program as a child process with given arguments and environment,
// standard input from a file (or /dev/null), and collects its exit status
// and both output streams, read together so that neither pipe can fill up
// and stall the child.

#include "support/child_process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavimo::test {

struct ProgramResult {
    int Status = -1; // the exit status, or 128 + the signal that ended it; -1 when not started
    std::string Out;
    std::string Err;
};

// This process's environment without its locale variables, and LC_ALL=`locale`.
inline std::vector<std::string> EnvironmentWithLocale(const std::string& locale) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("LC_", 0) != 0 && entry.rfind("LANG=", 0) != 0 &&
            entry.rfind("LANGUAGE=", 0) != 0) {
            env.push_back(entry);
        }
    }
    env.push_back("LC_ALL=" + locale);
    return env;
}

inline ProgramResult RunProgram(const std::string& program, std::vector<std::string> args,
                                std::vector<std::string> env,
                                const std::string& stdinPath = "/dev/null") {
    ProgramResult result;
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) {
        result.Err = std::string("pipe: ") + std::strerror(errno);
        return result;
    }
    Launch launch;
    launch.argv = std::move(args);
    launch.argv.insert(launch.argv.begin(), program);
    launch.program = program;
    launch.clearEnvironment = true;
    launch.env = std::move(env);
    launch.input = stdinPath;
    launch.stdoutFd = out[1];
    launch.stderrFd = err[1];
    const pid_t pid = StartProgram(launch);
    const int startError = errno;
    close(out[1]);
    close(err[1]);

    pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.Out, &result.Err};
    int open = 2;
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[65536];
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    if (pid < 0) {
        result.Err = "cannot start " + program + ": " + std::strerror(startError);
        return result;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace tavimo::test
