// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A fixture that gives each test its own empty configuration directory
// ($XDG_CONFIG_HOME), restores the environment afterwards and removes the
// directory tree, and a few helpers for files and child processes.

#include "platform/profile/private_profile.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::test {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteFile(const fs::path& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline unsigned ModeOf(const fs::path& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st.st_mode & 07777;
}

// Caps the size of every file this process writes at `bytes`: a write beyond
// it then fails as on a full disk, instead of ending the process.
inline void LimitFileSize(rlim_t bytes) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
}

// A child's verdict on a write to the settings file that must fail: 0 when
// `write` raised the file's write error, 2 when it raised another, 1 when it
// went through.
inline int FailsWithTheWriteError(const std::function<void()>& write) {
    try {
        write();
    } catch (const EIniFileException& e) {
        return e.Message() == "Unable to write to Tavimo.ini" ? 0 : 2;
    }
    return 1;
}

class TempConfigDir : public ::testing::Test {
protected:
    void SetUp() override {
        root_.emplace("tavimo-settings");
        config_ = Root() / "config";
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) {
            oldXdg_ = old;
        }
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
    }

    void TearDown() override {
        if (oldXdg_) {
            ::setenv("XDG_CONFIG_HOME", oldXdg_->c_str(), 1);
        } else {
            ::unsetenv("XDG_CONFIG_HOME");
        }
        root_.reset();
    }

    // The configuration directory (not created until a write needs it).
    const fs::path& ConfigDir() const { return config_; }
    const fs::path& Root() const { return root_->Path(); }
    fs::path IniPath() const { return config_ / "Tavimo.ini"; }

    // The settings file still holds `old`, and no temporary file of a failed
    // write was left beside it.
    void ExpectOnlyTheOldFile(const std::string& old) {
        EXPECT_EQ(ReadFile(IniPath()), old);
        EXPECT_EQ(std::distance(fs::directory_iterator(ConfigDir()), {}), 1);
    }

    void WriteIni(std::string_view text) {
        fs::create_directories(config_);
        WriteFile(IniPath(), text);
    }

private:
    std::optional<TempDir> root_;
    fs::path config_;
    std::optional<std::string> oldXdg_;
};

} // namespace tavimo::test
