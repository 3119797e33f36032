#pragma once
// A second, unprivileged user for tests of what another user can do to our
// files: the child processes here drop to uid and gid 65534 (nobody) before
// they act. Only root can switch users; callers skip when CanActAsOtherUser()
// is false, saying why.

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::testing {

inline constexpr uid_t OtherUid = 65534;
inline constexpr gid_t OtherGid = 65534;

inline bool CanActAsOtherUser() {
    return ::geteuid() == 0;
}

inline constexpr const char* NeedsRootToSwitchUser =
    "switching to a second user needs root (CI runs as root)";

// Runs `body` in a forked child as the other user and gives its exit code
// (or 128 + the signal). The child never returns into the test runner; 97
// means the switch itself failed.
inline int RunAsOtherUser(const std::function<int()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int code = 97;
        if (::setgroups(0, nullptr) == 0 && ::setresgid(OtherGid, OtherGid, OtherGid) == 0 &&
            ::setresuid(OtherUid, OtherUid, OtherUid) == 0) {
            try {
                code = body();
            } catch (...) {
                code = 98;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The other user holds an exclusive flock on `path` (a file or a directory it
// can open for reading) for as long as this object lives.
class LockHeldByOtherUser {
public:
    explicit LockHeldByOtherUser(const std::filesystem::path& path) {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0) {
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            char ok = 0;
            if (::setgroups(0, nullptr) == 0 && ::setresgid(OtherGid, OtherGid, OtherGid) == 0 &&
                ::setresuid(OtherUid, OtherUid, OtherUid) == 0) {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            }
            (void)!::write(ready[1], &ok, 1);
            char byte = 0;
            (void)!::read(release[0], &byte, 1); // until the parent lets go
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char ok = 0;
        held_ = ::read(ready[0], &ok, 1) == 1 && ok == 1;
        ::close(ready[0]);
    }
    ~LockHeldByOtherUser() {
        if (release_ >= 0) {
            ::close(release_);
        }
        if (pid_ > 0) {
            int status = 0;
            ::waitpid(pid_, &status, 0);
        }
    }
    LockHeldByOtherUser(const LockHeldByOtherUser&) = delete;
    LockHeldByOtherUser& operator=(const LockHeldByOtherUser&) = delete;

    // True once the other user's process holds the lock.
    bool Held() const { return held_; }

private:
    pid_t pid_ = -1;
    int release_ = -1;
    bool held_ = false;
};

} // namespace tavimo::testing
