// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Follows the symbolic links at a settings file's name the way the kernel's
// protection of shared folders (fs.protected_symlinks) would, whether or not
// that protection is switched on: a link is followed only when its owner is
// the user, or when its folder is not both sticky and writable by everyone,
// or when the folder's owner also owns the link. In a shared sticky folder
// such as /tmp another user can plant a link at our file's name; following
// it would make our save rewrite a file of ours that the other user picked,
// or create one where they chose.

#include <filesystem>
#include <system_error>

namespace tavimo {

struct LinkChain {
    // Empty when `file` is the name to read or write (it need not exist).
    // Else the kernel's answer for the same lookup: permission denied for a
    // link that may not be followed (see above), too many levels of links,
    // or why a name of the chain cannot be looked at or a link read.
    std::error_code error;
    std::filesystem::path file;
    bool throughLink = false; // at least one link was followed
};

// Follows the links from `path` to the file they name, checking each link
// against its own folder. The folders above each name are resolved by the
// kernel, under its own rules.
LinkChain FollowLinks(std::filesystem::path path);

} // namespace tavimo
