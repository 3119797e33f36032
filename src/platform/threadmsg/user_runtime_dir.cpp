#include "platform/threadmsg/user_runtime_dir.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {
namespace {

// True when `path` is a directory of ours, private to us (created if missing).
bool PrivateDir(const std::string& path, bool create) {
    if (create && mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 0077) == 0;
}

bool OwnedDir(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

} // namespace

std::string UserRuntimeDir() {
    const std::string uid = std::to_string(geteuid());
    // Both places are fixed per user, so every process of the user agrees on
    // the directory whatever its environment holds.
    const std::string session = "/run/user/" + uid;
    if (OwnedDir(session)) {
        const std::string dir = session + "/tavimo";
        return PrivateDir(dir, true) ? dir : std::string();
    }
    const std::string dir = "/tmp/tavimo-" + uid;
    return PrivateDir(dir, true) ? dir : std::string();
}

} // namespace tavimo
