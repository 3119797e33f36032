#include "platform/profile/private_profile.h"

#include "platform/profile/ini_text.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace tavimo {
namespace fs = std::filesystem;

namespace {

class UniqueFd {
public:
    explicit UniqueFd(int fd = -1) : fd_(fd) {}
    ~UniqueFd() { Reset(); }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    // Closes now and tells whether the close succeeded (a late write error of
    // some file systems shows only here).
    bool Close() {
        const int fd = std::exchange(fd_, -1);
        return fd < 0 || ::close(fd) == 0;
    }
    void Reset() { Close(); }

private:
    int fd_;
};

bool ReadAll(int fd, std::string& out) {
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0) {
            return true;
        } else if (errno != EINTR) {
            return false;
        }
    }
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n > 0) {
            data.remove_prefix(static_cast<std::size_t>(n));
        } else if (n < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool IsDirectory(const fs::path& p) {
    struct stat st {};
    return ::stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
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
        if (::mkdir(prefix.c_str(), 0700) != 0 && !(errno == EEXIST && IsDirectory(prefix))) {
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

// The file's whole text; false when it exists but cannot be read.
bool ReadProfileText(const fs::path& path, std::string& text, bool& exists) {
    exists = false;
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd) {
        return errno == ENOENT;
    }
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        return false;
    }
    exists = true;
    return ReadAll(fd.get(), text);
}

// One write of a key, done under the directory's lock. Returns false on any
// failure, with the old file untouched and no temporary file left behind.
bool ReplaceKey(const fs::path& target, std::string_view section, std::string_view key,
                std::string_view value) {
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string name = target.filename();
    if (name.empty() || name == "." || name == ".." || !MakeDirectories(dir)) {
        return false;
    }
    UniqueFd dirFd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dirFd) {
        return false;
    }
    // Serialises our own writers (two copies of the program saving at once):
    // without it, both could read the same old text and the later rename
    // would drop the key the other one wrote. Where locks are not supported
    // we go on without one.
    while (::flock(dirFd.get(), LOCK_EX) != 0 && errno == EINTR) {
    }

    std::string oldText;
    struct stat oldStat {};
    bool existed = false;
    {
        UniqueFd in(::openat(dirFd.get(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        if (in) {
            // A file we cannot read must not be replaced by one that lacks
            // its other sections.
            if (::fstat(in.get(), &oldStat) != 0 || !S_ISREG(oldStat.st_mode) ||
                !ReadAll(in.get(), oldText)) {
                return false;
            }
            existed = true;
        } else if (errno != ENOENT) {
            return false;
        }
    }
    const std::string newText = ini::SetValue(oldText, section, key, value);

    // One fixed temporary name per file: under the lock nobody else is using
    // it, so a leftover from a writer that was killed is simply replaced.
    const std::string tmpName = "." + name + ".tmp";
    if (::unlinkat(dirFd.get(), tmpName.c_str(), 0) != 0 && errno != ENOENT) {
        return false;
    }
    UniqueFd out(::openat(dirFd.get(), tmpName.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                          existed ? 0600 : 0666));
    if (!out) {
        return false;
    }
    const bool written = WriteAll(out.get(), newText) &&
                         (!existed || ::fchmod(out.get(), oldStat.st_mode & 07777) == 0) &&
                         ::fsync(out.get()) == 0 && out.Close() &&
                         ::renameat(dirFd.get(), tmpName.c_str(), dirFd.get(), name.c_str()) == 0;
    if (!written) {
        out.Reset();
        ::unlinkat(dirFd.get(), tmpName.c_str(), 0);
        return false;
    }
    // Makes the rename itself durable; the file is complete either way.
    ::fsync(dirFd.get());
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

void WritePrivateProfileString(std::string_view section, std::string_view key,
                               std::string_view value, std::string_view fileName) {
    fs::path path = ProfilePath(fileName);
    bool ok = !path.empty() && ini::CanWrite(section, key, value);
    if (ok) {
        std::error_code ec;
        if (fs::is_symlink(fs::symlink_status(path, ec))) {
            path = fs::weakly_canonical(path, ec);
            ok = !ec;
        }
    }
    if (!ok || !ReplaceKey(path, section, key, value)) {
        throw EIniFileException("Unable to write to " + std::string(fileName));
    }
}

} // namespace tavimo
