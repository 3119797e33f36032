#include "platform/threadmsg/user_runtime_dir.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace tavimo {
namespace {

std::string UserName(uid_t uid) {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr) {
        return found->pw_name;
    }
    return std::string();
}

std::string DescribeOwner(uid_t uid) {
    const std::string name = UserName(uid);
    return "user " + std::to_string(uid) + (name.empty() ? std::string() : " (" + name + ")");
}

// Empty when `path` is a directory of ours, private to us (created if
// missing); else why it is not, naming the path and, when it is someone
// else's, its owner.
std::string PrivateDirProblem(const std::string& path) {
    if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return "cannot create " + path + ": " + std::strerror(errno);
    }
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        return "cannot examine " + path + ": " + std::strerror(errno);
    }
    if (st.st_uid != geteuid()) {
        return path + " belongs to " + DescribeOwner(st.st_uid);
    }
    if (!S_ISDIR(st.st_mode)) {
        return path + " is not a folder";
    }
    if ((st.st_mode & 0077) != 0) {
        char mode[8];
        std::snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(st.st_mode & 07777));
        return path + " is open to other users (mode " + mode + ")";
    }
    return std::string();
}

bool OwnedDir(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}

// The user's home from the password database; $HOME only for a user the
// database does not know.
std::string HomeDir() {
    std::vector<char> buffer(4096);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    const char* home = std::getenv("HOME");
    return home != nullptr && home[0] == '/' ? std::string(home) : std::string();
}

// The host's name in file-name characters: a home folder may be shared between
// machines, and queues (FIFOs) and locks work within one machine only.
std::string HostTag() {
    char name[256] = {};
    if (gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') {
        return "localhost";
    }
    std::string tag;
    for (const char* c = name; *c != '\0'; ++c) {
        const bool plain = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') ||
                           (*c >= '0' && *c <= '9') || *c == '.' || *c == '-' || *c == '_';
        tag += plain ? *c : '_';
    }
    return tag;
}

} // namespace

std::string UserRuntimeDir(std::string& problem) {
    problem.clear();
    const std::string uid = std::to_string(geteuid());
    // Every place is fixed per user (and host), so every process of the user
    // agrees on the directory whatever its environment holds.
    const std::string session = "/run/user/" + uid;
    if (OwnedDir(session)) {
        const std::string dir = session + "/tavimo";
        problem = PrivateDirProblem(dir);
        return problem.empty() ? dir : std::string();
    }
    // /tmp is shared: another user may have taken the name first. Such a
    // folder is never entered; a private folder in the user's home serves.
    const std::string shared = "/tmp/tavimo-" + uid;
    problem = PrivateDirProblem(shared);
    if (problem.empty()) {
        return shared;
    }
    const std::string home = HomeDir();
    if (home.empty()) {
        problem += ", and the user has no home folder to fall back on";
        return std::string();
    }
    const std::string cache = home + "/.cache";
    (void)mkdir(cache.c_str(), 0700);
    const std::string fallback = cache + "/tavimo-run-" + HostTag();
    const std::string fallbackProblem = PrivateDirProblem(fallback);
    if (fallbackProblem.empty()) {
        problem.clear();
        return fallback;
    }
    problem += ", and " + fallbackProblem;
    return std::string();
}

std::string UserRuntimeDir() {
    std::string problem;
    return UserRuntimeDir(problem);
}

} // namespace tavimo
