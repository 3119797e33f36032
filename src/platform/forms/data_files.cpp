// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/data_files.h"

#include "platform/os/application.h"

#include <filesystem>
#include <system_error>

namespace tavimo {

std::string FindDataFile(std::string_view name) {
    namespace fs = std::filesystem;
    const fs::path relative(name);
    if (relative.empty() || relative.is_absolute()) {
        return {};
    }
    std::error_code error;
    const std::string exe = ExeName();
    if (!exe.empty()) {
        const fs::path installed =
            fs::path(exe).parent_path() / ".." / "share" / "tavimo" / relative;
        if (fs::is_regular_file(installed, error)) {
            return fs::weakly_canonical(installed, error).string();
        }
    }
#ifdef TAVIMO_SOURCE_RESOURCES
    const fs::path source = fs::path(TAVIMO_SOURCE_RESOURCES) / relative;
    if (fs::is_regular_file(source, error)) {
        return source.string();
    }
#endif
    return {};
}

} // namespace tavimo
