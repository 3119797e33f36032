#pragma once
// Starting and ending the processes of the start-up benchmark: display
// servers, a session bus and the programs measured.

#include <string>
#include <sys/resource.h>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace bench {

struct Launch {
    std::vector<std::string> argv;
    // NAME=VALUE set in the child; NAME alone removes it.
    std::vector<std::string> env;
    std::string workDir; // empty: the parent's
    std::string output;  // file that takes stdout and stderr; empty: /dev/null
    int inheritFd = -1;  // kept open in the child (a server's report pipe)
    int stdoutFd = -1;   // takes stdout in place of `output`
};

// fork and exec; returns the child's id (exits the child with 127 when exec fails).
pid_t Spawn(const Launch& launch);

// Ends `pid` (SIGTERM, then SIGKILL after `graceMs`) and reaps it.
rusage EndProcess(pid_t pid, int graceMs = 2000);

// A child process that is ended when its owner goes (a server whose set-up
// fails half-way leaves nothing running).
class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(const Launch& launch) : pid_(Spawn(launch)) {}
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

} // namespace bench
