// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile/private_profile.h"

#include "platform/os/posix_io.h"
#include "platform/profile/ini_text.h"
#include "platform/profile/link_chain.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavimo {
namespace fs = std::filesystem;

namespace {

using posix::Fd;

// The whole text of an open file, read in one pass into a string of the
// file's size.
bool ReadWhole(int fd, const struct stat& st, std::string& out) {
    if (st.st_size > 0) {
        out.reserve(static_cast<std::size_t>(st.st_size));
    }
    return posix::ReadToEnd(fd, out);
}

bool IsDirectory(const fs::path& p) {
    struct stat st {};
    return posix::Sys(::stat, p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Creates the missing directories of `dir`, each with mode 0700 as the XDG
// base directory rules ask for the user's configuration directory.
bool MakeDirectories(const fs::path& dir) {
    fs::path prefix;
    for (const fs::path& part : dir) {
        prefix /= part;
        if (IsDirectory(prefix)) {
            continue;
        }
        if (posix::Sys(::mkdir, prefix.c_str(), 0700) != 0 &&
            !(errno == EEXIST && IsDirectory(prefix))) {
            return false;
        }
    }
    return IsDirectory(dir);
}

std::string HomeDir() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 &&
        found != nullptr && found->pw_dir != nullptr && found->pw_dir[0] == '/') {
        return found->pw_dir;
    }
    return {};
}

// The file's whole text; false when it exists but cannot be read. A link that
// a write would refuse to follow is not read through either: the file then
// reads as one that cannot be read, and the defaults apply.
bool ReadProfileText(const fs::path& path, std::string& text, bool& exists) {
    exists = false;
    const LinkChain chain = FollowLinks(path);
    if (chain.outcome != LinkChain::Outcome::Resolved) {
        return false;
    }
    Fd fd(posix::Sys(::open, chain.file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (!fd) {
        return errno == ENOENT;
    }
    struct stat st {};
    if (posix::Sys(::fstat, fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    exists = true;
    return ReadWhole(fd.Get(), st, text);
}

// One write of several keys in one replacement of the file, done under the
// directory's lock. Returns false on any failure, with the old file untouched
// and no temporary file left behind.
bool ReplaceKeys(const fs::path& target, std::string_view section,
                 std::span<const ProfileEntry> entries, bool createDirectory) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename();
    if (name.empty() || name == "." || name == "..") {
        return false;
    }
    if (createDirectory ? !MakeDirectories(dir) : !IsDirectory(dir)) {
        return false;
    }
    Fd dirFd(posix::Sys(::open, dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) {
        return false;
    }
    // Serialises our own writers (two copies of the program saving at once):
    // without it, both could read the same old text and the later rename
    // would drop the key the other one wrote. Anyone who can open the
    // directory can take this lock, another user too, so the wait is
    // bounded. Where locks are not supported we go on without one.
    const posix::LockResult lock =
        posix::LockWithin(dirFd.Get(), posix::LockMode::Exclusive, ProfileLockLimit);
    if (lock == posix::LockResult::TimedOut || lock == posix::LockResult::Failed) {
        return false;
    }

    std::string text;
    struct stat oldStat {};
    bool existed = false;
    {
        // The links were followed and checked before: a link that has
        // taken the name since is not followed.
        Fd in(posix::Sys(::openat, dirFd.Get(), name.c_str(),
                         O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
        if (in) {
            // A file we cannot read must not be replaced by one that lacks
            // its other sections.
            if (posix::Sys(::fstat, in.Get(), &oldStat) != 0 || !S_ISREG(oldStat.st_mode) ||
                !ReadWhole(in.Get(), oldStat, text)) {
                return false;
            }
            existed = true;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    for (const ProfileEntry& entry : entries) {
        text = ini::SetValue(text, section, entry.key, entry.value);
    }

    // One fixed temporary name per file: under the lock nobody else is using
    // it, so a leftover from a writer that was killed is simply replaced.
    const std::string tmpName = "." + name + ".tmp";
    if (posix::Sys(::unlinkat, dirFd.Get(), tmpName.c_str(), 0) != 0 && errno != ENOENT) {
        return false;
    }
    Fd out(posix::Sys(::openat, dirFd.Get(), tmpName.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, existed ? 0600 : 0666));
    if (!out) {
        return false;
    }
    const bool written =
        posix::WriteFull(out.Get(), text) &&
        (!existed || posix::Sys(::fchmod, out.Get(), oldStat.st_mode & 07777) == 0) &&
        posix::Sys(::fsync, out.Get()) == 0 && out.Close() &&
        posix::Sys(::renameat, dirFd.Get(), tmpName.c_str(), dirFd.Get(), name.c_str()) == 0;
    if (!written) {
        out.Close();
        posix::Sys(::unlinkat, dirFd.Get(), tmpName.c_str(), 0);
        return false;
    }
    // Makes the rename itself durable; the file is complete either way.
    posix::Sys(::fsync, dirFd.Get());
    return true;
}

} // namespace

fs::path UserConfigDir() {
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/') {
        return fs::path(xdg);
    }
    const std::string home = HomeDir();
    if (home.empty()) {
        return {};
    }
    return fs::path(home) / ".config";
}

fs::path ProfilePath(std::string_view fileName) {
    if (fileName.find('/') != std::string_view::npos) {
        return fs::path(fileName);
    }
    const fs::path dir = UserConfigDir();
    if (dir.empty() || fileName.empty()) {
        return {};
    }
    return dir / fileName;
}

std::string GetPrivateProfileString(std::string_view section, std::string_view key,
                                    std::string_view defaultValue, std::string_view fileName,
                                    std::size_t bufferSize) {
    std::string result(defaultValue);
    const fs::path path = ProfilePath(fileName);
    std::string text;
    bool exists = false;
    if (!path.empty() && ReadProfileText(path, text, exists) && exists) {
        if (std::optional<std::string> value = ini::FindValue(text, section, key)) {
            result = std::move(*value);
        }
    }
    result.resize(std::min(result.size(), bufferSize == 0 ? 0 : bufferSize - 1));
    return result;
}

void WritePrivateProfileStrings(std::string_view section, std::span<const ProfileEntry> entries,
                                std::string_view fileName) {
    const fs::path path = ProfilePath(fileName);
    bool ok = !path.empty() && std::all_of(entries.begin(), entries.end(), [&](const auto& e) {
        return ini::CanWrite(section, e.key, e.value);
    });
    if (ok) {
        // A link the user made stays a link: the file it names is written,
        // and created when it does not exist yet (but not its directory).
        // Another user's link in a shared folder is not followed.
        const LinkChain chain = FollowLinks(path);
        ok = chain.outcome == LinkChain::Outcome::Resolved &&
             ReplaceKeys(chain.file, section, entries, !chain.throughLink);
    }
    if (!ok) {
        throw EIniFileException("Unable to write to " + std::string(fileName));
    }
}

void WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName) {
    const ProfileEntry entry{key, value};
    WritePrivateProfileStrings(section, std::span(&entry, 1), fileName);
}

} // namespace tavimo
