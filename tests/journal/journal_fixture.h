// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A test with a systemd journal of its own (see tests/support/private_journal.h),
// read back with `journalctl -o json`.

#include "support/private_journal.h"
#include "support/temp_dir.h"
#include "tests/journal/journal_json.h"
#include "tests/journal/run_command.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <vector>

namespace tavimo::test {

// The journal's own programs live beside journald.
inline std::string SystemdProgram(const std::string& name) {
    for (const char* dir : {"/lib/systemd/", "/usr/lib/systemd/"}) {
        if (access((dir + name).c_str(), X_OK) == 0) {
            return dir + name;
        }
    }
    return name;
}

class JournalTest : public ::testing::Test {
protected:
    // False: the namespace gets no journald, as on a machine without one.
    virtual bool WithDaemon() const { return true; }
    // Settings of the journald beyond the fixture's own (which turn its rate
    // limit off), as lines of its [Journal] section.
    virtual std::string Settings() const { return {}; }

    void SetUp() override {
        bool skip = false;
        const std::string why = journal_.Enter(skip);
        if (skip) {
            GTEST_SKIP() << why;
        }
        ASSERT_EQ(why, "");
        if (!Settings().empty()) {
            // Read after the fixture's own file, so these settings win.
            std::ofstream("/run/systemd/journald.conf.d/test.conf") << "[Journal]\n" << Settings();
        }
        if (WithDaemon()) {
            ASSERT_EQ(journal_.StartDaemon(), "");
            ASSERT_EQ(journal_.LetEveryoneRead(), "");
        }
    }

    void TearDown() override { journal_.Stop(); }

    // The entries that `matches` select (journalctl's own match syntax),
    // once at least `expected` of them are stored: journald stores what it
    // is sent a moment later.
    static std::vector<JournalFields> ReadJournal(const std::vector<std::string>& matches,
                                                  std::size_t expected,
                                                  const std::string& source = "") {
        std::vector<std::string> argv = {
            "journalctl",
            "--no-pager",
            "-q",
            "-o",
            "json",
            source.empty() ? std::string("--directory=") + PrivateJournal::Directory : source};
        argv.insert(argv.end(), matches.begin(), matches.end());
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        for (;;) {
            const CommandResult run = RunCommand(argv);
            bool ok = false;
            auto entries = ParseJournalJson(run.out, ok);
            EXPECT_TRUE(ok) << "journalctl printed something other than JSON:\n" << run.out;
            if (entries.size() >= expected || std::chrono::steady_clock::now() >= end) {
                return entries;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    PrivateJournal journal_;
    TempDir scratch_{"tavimo-journal"};
    const std::filesystem::path& dir_ = scratch_.Path();
};

class NoJournalTest : public JournalTest {
protected:
    bool WithDaemon() const override { return false; }
};

// journald with a small rate limit per unit, as a desktop's journald has a
// larger one (10,000 entries in 30 s by default, more with much free space),
// so that a test reaches it quickly. The interval is long enough for a whole
// test to fall into one.
class RateLimitedJournalTest : public JournalTest {
protected:
    static constexpr int Burst = 10;
    std::string Settings() const override {
        return "RateLimitIntervalSec=5min\nRateLimitBurst=" + std::to_string(Burst) + "\n";
    }
};

} // namespace tavimo::test
