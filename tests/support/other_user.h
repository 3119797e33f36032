// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A second, unprivileged user for tests of what another user can do to our
// files: the child processes here drop to uid and gid 65534 (nobody) before
// they act. Only root can switch users; callers skip when CanActAsOtherUser()
// is false, saying why.

#include "support/child_process.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <grp.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::test {

inline constexpr uid_t OtherUid = 65534;
inline constexpr gid_t OtherGid = 65534;

inline bool CanActAsOtherUser() {
    return ::geteuid() == 0;
}

inline constexpr const char* NeedsRootToSwitchUser =
    "switching to a second user needs root (CI runs as root)";

// Makes the calling process user `uid` with group `gid` for good: no
// supplementary groups, real, effective and saved ids all changed, so that
// nothing of root is left to take back. Call it in a child process. False
// when a step failed (only root may switch).
inline bool SwitchToUser(uid_t uid, gid_t gid) {
    return ::setgroups(0, nullptr) == 0 && ::setresgid(gid, gid, gid) == 0 &&
           ::setresuid(uid, uid, uid) == 0;
}

// Exit code of a child whose switch to the other user failed.
inline constexpr int SwitchFailed = 97;

// Runs `body` in a child (RunChild) as the other user and gives its exit code.
inline int RunAsOtherUser(const std::function<int()>& body) {
    return RunChild([&] { return SwitchToUser(OtherUid, OtherGid) ? body() : SwitchFailed; });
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
        pid_ = StartChild([&] {
            ::close(ready[0]);
            ::close(release[1]);
            char ok = 0;
            if (SwitchToUser(OtherUid, OtherGid)) {
                const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 1 : 0;
            }
            (void)!::write(ready[1], &ok, 1);
            char byte = 0;
            (void)!::read(release[0], &byte, 1); // until the parent lets go
            return 0;
        });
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
            WaitChild(pid_);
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

} // namespace tavimo::test
