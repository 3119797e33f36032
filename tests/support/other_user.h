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
#include <sys/file.h>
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
    explicit LockHeldByOtherUser(const std::filesystem::path& path)
        : holder_([&](ChildLink& link) {
              bool ok = false;
              if (SwitchToUser(OtherUid, OtherGid)) {
                  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
                  ok = fd >= 0 && ::flock(fd, LOCK_EX) == 0;
              }
              link.Report(ok ? "1" : "0");
              link.Stay();
              return 0;
          }) {}

    // True once the other user's process holds the lock.
    bool Held() const { return holder_.Report() == "1"; }

private:
    ReportingChild holder_;
};

} // namespace tavimo::test
