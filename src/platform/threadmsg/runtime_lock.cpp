#include "platform/threadmsg/runtime_lock.h"

#include "platform/threadmsg/user_runtime_dir.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace tavimo {

namespace {
constexpr auto kLockWait = std::chrono::seconds(2);
}

RuntimeLock::RuntimeLock() {
    std::string problem;
    const std::string dir = UserRuntimeDir(problem);
    if (dir.empty()) {
        problem_ = "no private runtime directory: " + problem;
        return;
    }
    const std::string path = dir + "/lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        problem_ = "cannot open " + path + ": " + std::strerror(errno);
        return;
    }
    const auto end = std::chrono::steady_clock::now() + kLockWait;
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        if ((error != EWOULDBLOCK && error != EINTR) || std::chrono::steady_clock::now() >= end) {
            problem_ = error == EWOULDBLOCK ? path + " stayed locked for two seconds"
                                            : "cannot lock " + path + ": " + std::strerror(error);
            close(fd);
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    fd_ = fd;
}

RuntimeLock::~RuntimeLock() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

} // namespace tavimo
