// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/child_process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace tavimo::test {

pid_t StartProgram(const Launch& launch) {
    std::vector<char*> argv;
    for (const std::string& arg : launch.argv) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    return StartChild([&]() -> int {
        // The parent is single-threaded when it starts a program, so the
        // child may do more than async-signal-safe work before exec.
        if (launch.clearEnvironment) {
            clearenv();
        }
        for (const std::string& entry : launch.env) {
            const auto eq = entry.find('=');
            if (eq == std::string::npos) {
                unsetenv(entry.c_str());
            } else {
                setenv(entry.substr(0, eq).c_str(), entry.substr(eq + 1).c_str(), 1);
            }
        }
        if (!launch.workDir.empty() && chdir(launch.workDir.c_str()) != 0) {
            return ProgramNotPrepared;
        }
        const int out = launch.output.empty()
                            ? open("/dev/null", O_WRONLY)
                            : open(launch.output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        const int in = open(launch.input.empty() ? "/dev/null" : launch.input.c_str(), O_RDONLY);
        if (out < 0 || in < 0 || dup2(in, 0) < 0 ||
            dup2(launch.stdoutFd >= 0 ? launch.stdoutFd : out, 1) < 0 ||
            dup2(launch.stderrFd >= 0 ? launch.stderrFd : out, 2) < 0) {
            return ProgramNotPrepared;
        }
        if (launch.beforeExec && !launch.beforeExec()) {
            return ProgramNotPrepared;
        }
        // Nothing of the parent's leaks into the program but the descriptors
        // it is meant to have.
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != launch.inheritFd && fd != launch.exeFd) {
                close(fd);
            }
        }
        if (launch.exeFd >= 0) {
            fexecve(launch.exeFd, argv.data(), environ);
        } else if (!launch.program.empty()) {
            execv(launch.program.c_str(), argv.data());
        } else {
            execvp(argv[0], argv.data());
        }
        return ProgramNotFound;
    });
}

rusage EndProcess(pid_t pid, int graceMs) {
    rusage usage{};
    if (pid <= 0) {
        return usage; // never a signal to a process group or to every process
    }
    int status = 0;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (wait4(pid, &status, WNOHANG, &usage) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return usage;
}

bool LineReader::Next(std::string& line, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (const auto newline = buffer_.find('\n'); newline != std::string::npos) {
            line.assign(buffer_, 0, newline);
            buffer_.erase(0, newline + 1);
            return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        pollfd pfd{fd_, POLLIN, 0};
        if (left < 0 || poll(&pfd, 1, static_cast<int>(left)) <= 0) {
            return false;
        }
        char chunk[65536];
        const ssize_t n = read(fd_, chunk, sizeof chunk);
        if (n <= 0) {
            return false;
        }
        buffer_.append(chunk, static_cast<std::size_t>(n));
    }
}

} // namespace tavimo::test
