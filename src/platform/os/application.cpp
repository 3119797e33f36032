// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os/application.h"

#include <filesystem>
#include <system_error>

namespace tavimo {

Application& App() {
    static Application app;
    return app;
}

std::string ExeName() {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : path.string();
}

std::string ExeFileName() {
    return std::filesystem::path(ExeName()).filename().string();
}

} // namespace tavimo
