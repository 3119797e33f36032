// SPDX-License-Identifier: GPL-3.0-or-later
// Another user who takes the names tavimo-errmon will use first (the runtime
// folder under /tmp, the shared buffer's name in /dev/shm) does not stop it:
// it never enters what the other user made, and takes private names instead.
// When nothing serves, its message names the path and its owner.

#include "platform/filemap/file_mapping.h"
#include "support/child_process.h"
#include "support/other_user.h"
#include "support/temp_dir.h"
#include "tests/messaging/errmon_run.h"

#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavimo {
namespace {

using test::OtherUid;

// Runs `act` in a child process as the other user; 0 when it succeeded.
int AsOtherUser(const std::function<bool()>& act) {
    return test::RunAsOtherUser([&] { return act() ? 0 : 1; });
}

struct Squat {
    bool withHome;
};

class SquattedNames : public ::testing::TestWithParam<Squat> {};

TEST_P(SquattedNames, MonitorIsNotStoppedOrNamesPathAndOwner) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << test::NeedsRootToSwitchUser;
    }
    const bool withHome = GetParam().withHome;
    const uid_t user = withHome ? 47023 : 47024; // the monitor's user, of this test only
    const std::string runtime = "/tmp/tavimo-" + std::to_string(user);
    std::error_code ignored;
    std::filesystem::remove_all(runtime, ignored); // from an earlier run
    ASSERT_EQ(AsOtherUser([&] { return mkdir(runtime.c_str(), 0700) == 0; }), 0);

    std::optional<test::TempDir> homeDir;
    std::string home;
    if (withHome) {
        homeDir.emplace("tavimo-squat-home");
        home = homeDir->Path().string();
        ASSERT_EQ(chown(home.c_str(), user, user), 0);
    }

    std::string squatted;
    test::ErrmonStart start;
    start.uid = static_cast<int>(user);
    start.home = home;
    start.beforeStart = [&](pid_t monitor) {
        // The buffer's name follows from the monitor's process id.
        squatted = "/tavimo." + std::to_string(user) + ".n.U_ERRORErrMon" + std::to_string(monitor);
        const int made = AsOtherUser([&] {
            const int fd = shm_open(squatted.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
            return fd >= 0 && ftruncate(fd, 64979) == 0 && close(fd) == 0;
        });
        EXPECT_EQ(made, 0);
    };
    const test::ErrmonRun run = test::RunErrmon(start);

    struct stat held {};
    EXPECT_EQ(stat(("/dev/shm" + squatted).c_str(), &held), 0);
    EXPECT_EQ(held.st_uid, OtherUid) << "the other user's object was replaced";
    EXPECT_EQ(held.st_size, 64979);
    shm_unlink(squatted.c_str());
    struct stat folder {};
    EXPECT_EQ(lstat(runtime.c_str(), &folder), 0);
    EXPECT_EQ(folder.st_uid, OtherUid);
    std::filesystem::remove_all(runtime, ignored);

    ASSERT_TRUE(run.ended) << run.err;
    if (withHome) {
        EXPECT_NE(run.err.find("receiving on channel 2"), std::string::npos) << run.err;
        EXPECT_EQ(run.exitCode, 0) << run.err;
        // The runtime folder went to the home, private to the monitor's user.
        bool found = false;
        for (const auto& entry : std::filesystem::directory_iterator(home + "/.cache")) {
            struct stat st {};
            found = found || (entry.path().filename().string().rfind("tavimo-run-", 0) == 0 &&
                              lstat(entry.path().c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
                              st.st_uid == user && (st.st_mode & 0777) == 0700);
        }
        EXPECT_TRUE(found) << "no private runtime folder in the home";
    } else {
        EXPECT_EQ(run.exitCode, 1) << run.err;
        EXPECT_NE(run.err.find(runtime), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("user 65534"), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(Home, SquattedNames, ::testing::Values(Squat{true}, Squat{false}),
                         [](const ::testing::TestParamInfo<Squat>& param) {
                             return param.param.withHome ? "FallsBackToTheHome" : "NoHome";
                         });

TEST(SquattedNames, ReceiverTakesAnotherNameWhenTheOtherUserHoldsIt) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << test::NeedsRootToSwitchUser;
    }
    const std::string name = "squatted-" + std::to_string(getpid());
    const std::string system = SystemMappingName(name);
    ASSERT_EQ(AsOtherUser([&] {
                  const int fd = shm_open(system.c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
                  return fd >= 0 && close(fd) == 0;
              }),
              0);
    std::error_code ec;
    FileMapping plain = CreateFileMapping(name, 4096, ec);
    EXPECT_EQ(ec, std::errc::permission_denied);
    FileMapping own = CreateOwnFileMapping(name, 4096, ec);
    ASSERT_FALSE(ec) << ec.message();
    EXPECT_NE(own.Name(), name);
    EXPECT_EQ(own.Name().rfind(name + ".", 0), 0u) << own.Name();
    struct stat st {};
    ASSERT_EQ(fstat(own.Descriptor(), &st), 0);
    EXPECT_EQ(st.st_uid, 0u);
    // The name is what a sender opens.
    FileMapping sender = OpenFileMapping(own.Name(), ec);
    EXPECT_FALSE(ec) << ec.message();
    shm_unlink(system.c_str());
}

} // namespace
} // namespace tavimo
