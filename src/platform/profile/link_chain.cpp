// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/profile/link_chain.h"

#include "platform/os/posix_io.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace tavimo {
namespace fs = std::filesystem;

namespace {

// As many links as the kernel follows in one path lookup.
constexpr int MaxLinkHops = 40;

// The kernel's rule for following a link found in `folder`: refused only in a
// sticky, world-writable folder, for a link that neither the user nor the
// folder's owner owns. A folder that cannot be looked at refuses.
bool MayFollow(const struct stat& link, const fs::path& folder) {
    if (link.st_uid == ::geteuid()) {
        return true;
    }
    struct stat dir {};
    if (posix::Sys(::stat, folder.c_str(), &dir) != 0) {
        return false;
    }
    const bool shared = (dir.st_mode & S_ISVTX) != 0 && (dir.st_mode & S_IWOTH) != 0;
    return !shared || dir.st_uid == link.st_uid;
}

} // namespace

LinkChain FollowLinks(fs::path path) {
    LinkChain chain;
    for (int hops = 0; hops < MaxLinkHops; ++hops) {
        struct stat st {};
        const bool found = posix::Sys(::lstat, path.c_str(), &st) == 0;
        if (!found && errno != ENOENT) {
            chain.error = posix::LastError(); // cannot be looked at
            return chain;
        }
        if (!found || !S_ISLNK(st.st_mode)) {
            // A name not there yet is the file a write creates.
            chain.file = std::move(path);
            return chain;
        }
        const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
        if (!MayFollow(st, folder)) {
            chain.error = std::make_error_code(std::errc::permission_denied);
            return chain;
        }
        chain.throughLink = true;
        const fs::path target = fs::read_symlink(path, chain.error);
        if (chain.error) {
            return chain;
        }
        if (target.empty()) {
            chain.error = std::make_error_code(std::errc::no_such_file_or_directory);
            return chain;
        }
        path = target.is_absolute() ? target : folder / target;
    }
    chain.error = std::make_error_code(std::errc::too_many_symbolic_link_levels);
    return chain;
}

} // namespace tavimo
