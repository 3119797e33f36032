#pragma once
// A fixture that gives each test its own empty configuration directory
// ($XDG_CONFIG_HOME), restores the environment afterwards and removes the
// directory tree, and a few helpers for files and child processes.

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo::testing {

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

    void WriteIni(std::string_view text) {
        fs::create_directories(config_);
        WriteFile(IniPath(), text);
    }

private:
    std::optional<TempDir> root_;
    fs::path config_;
    std::optional<std::string> oldXdg_;
};

} // namespace tavimo::testing
