// SPDX-License-Identifier: GPL-3.0-or-later
// The private profile on real files: where the file lives, defaults, the
// buffer cut, atomic replacement, permissions and failed writes.

#include "platform/profile/private_profile.h"

#include "support/other_user.h"
#include "temp_config.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace tavimo {
namespace {

using test::FailsWithTheWriteError;
using test::LimitFileSize;
using test::ModeOf;
using test::ReadFile;
using test::RunChild;
using test::WriteFile;
namespace fs = std::filesystem;

class Profile : public test::TempConfigDir {};

constexpr const char* Ini = "Tavimo.ini";

TEST_F(Profile, BareNameLivesInTheConfigDirectory) {
    EXPECT_EQ(ProfilePath(Ini), ConfigDir() / Ini);
    EXPECT_EQ(ProfilePath("/elsewhere/x.ini"), fs::path("/elsewhere/x.ini"));

    const char* oldHome = std::getenv("HOME");
    const std::string home = oldHome ? oldHome : "";
    ::setenv("HOME", Root().c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "relative/dir", 1); // not absolute: ignored
    EXPECT_EQ(ProfilePath(Ini), Root() / ".config" / Ini);
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ProfilePath(Ini), Root() / ".config" / Ini);
    ::setenv("HOME", home.c_str(), 1);
}

TEST_F(Profile, MissingFileSectionOrKeyGivesTheDefault) {
    EXPECT_EQ(GetPrivateProfileString("Param", "FFTaux", "1,95583", Ini), "1,95583");
    EXPECT_FALSE(fs::exists(ConfigDir())); // reading creates nothing

    WriteIni("[Other]\nFFTaux=7\n[Param]\nLabelDevise=Lira\n");
    EXPECT_EQ(GetPrivateProfileString("Param", "FFTaux", "1,95583", Ini), "1,95583");
    EXPECT_EQ(GetPrivateProfileString("param", "labeldevise", "x", Ini), "Lira");
    EXPECT_EQ(GetPrivateProfileString("Nope", "LabelDevise", "x", Ini), "x");

    fs::remove(IniPath());
    fs::create_directory(IniPath()); // a directory where the file should be
    EXPECT_EQ(GetPrivateProfileString("Param", "LabelDevise", "x", Ini), "x");
}

TEST_F(Profile, AValueIsCutToTheBuffer) {
    const std::string longValue(1100, 'z');
    WriteIni("[Param]\nK=" + longValue + "\n");
    EXPECT_EQ(GetPrivateProfileString("Param", "K", "", Ini), std::string(1023, 'z'));
    EXPECT_EQ(GetPrivateProfileString("Param", "K", "", Ini, 5), "zzzz");
    EXPECT_EQ(GetPrivateProfileString("Param", "Missing", longValue, Ini), std::string(1023, 'z'));
}

TEST_F(Profile, FirstWriteCreatesDirectoryAndFile) {
    ::setenv("XDG_CONFIG_HOME", (ConfigDir() / "deeper").c_str(), 1);
    const mode_t oldMask = ::umask(022);
    WritePrivateProfileString("Param", "LabelDevise", "Deutsche Mark", Ini);
    WritePrivateProfileString("Param", "FFTaux", "1,95583000000079", Ini);
    ::umask(oldMask);

    const fs::path file = ConfigDir() / "deeper" / Ini;
    EXPECT_EQ(ReadFile(file), "[Param]\nLabelDevise=Deutsche Mark\nFFTaux=1,95583000000079\n");
    EXPECT_EQ(ModeOf(ConfigDir()), 0700u);
    EXPECT_EQ(ModeOf(ConfigDir() / "deeper"), 0700u);
    EXPECT_EQ(ModeOf(file), 0644u);
    EXPECT_EQ(std::distance(fs::directory_iterator(ConfigDir() / "deeper"), {}), 1)
        << "no temporary file may stay behind";
}

TEST_F(Profile, WriteKeepsPermissionsAndWritesThroughSymlinks) {
    WriteIni("[Param]\nK=old\n");
    fs::permissions(IniPath(), fs::perms(0640));
    WritePrivateProfileString("Param", "K", "new", Ini);
    EXPECT_EQ(ModeOf(IniPath()), 0640u);
    EXPECT_EQ(ReadFile(IniPath()), "[Param]\nK=new\n");

    // A settings file kept elsewhere and linked in stays linked.
    const fs::path target = Root() / "dotfiles.ini";
    fs::rename(IniPath(), target);
    fs::create_symlink(target, IniPath());
    WritePrivateProfileString("Param", "K", "linked", Ini);
    EXPECT_TRUE(fs::is_symlink(IniPath()));
    EXPECT_EQ(ReadFile(target), "[Param]\nK=linked\n");
    EXPECT_EQ(ModeOf(target), 0640u);
}

TEST_F(Profile, FailedWriteThrowsWithTheBareName) {
    // The configuration directory's path runs through a regular file.
    WriteFile(Root() / "plainfile", "x");
    ::setenv("XDG_CONFIG_HOME", (Root() / "plainfile" / "config").c_str(), 1);
    try {
        WritePrivateProfileString("Param", "K", "v", Ini);
        FAIL() << "no error";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(e.Message(), "Unable to write to Tavimo.ini");
    }
    EXPECT_EQ(ReadFile(Root() / "plainfile"), "x");
}

TEST_F(Profile, RefusedValueOrUnreadableFileLeavesTheFile) {
    WriteIni("[Param]\nK=old\n");
    EXPECT_THROW(WritePrivateProfileString("Param", "K", "two\n[Evil]\nlines", Ini),
                 EIniFileException);
    EXPECT_EQ(ReadFile(IniPath()), "[Param]\nK=old\n");

    fs::remove(IniPath());
    fs::create_directory(IniPath());
    WriteFile(IniPath() / "inside", "kept");
    EXPECT_THROW(WritePrivateProfileString("Param", "K", "v", Ini), EIniFileException);
    EXPECT_EQ(ReadFile(IniPath() / "inside"), "kept");
}

// A write that fails half way (as on a full disk): the file size limit stops
// the temporary file's write. The old file stays as it was.
TEST_F(Profile, WriteFailingHalfWayLeavesTheOldFile) {
    const std::string old = "[Param]\nK=" + std::string(5000, 'o') + "\n";
    WriteIni(old);
    const int code = RunChild([&] {
        LimitFileSize(4096);
        return FailsWithTheWriteError(
            [] { WritePrivateProfileString("Param", "K", std::string(6000, 'n'), Ini); });
    });
    EXPECT_EQ(code, 0);
    ExpectOnlyTheOldFile(old);
}

// A directory the user may not write to. Root writes anywhere, so the child
// gives up root first.
TEST_F(Profile, WriteIntoReadOnlyDirectoryFails) {
    WriteIni("[Param]\nK=old\n");
    fs::permissions(Root(), fs::perms(0755));
    fs::permissions(ConfigDir(), fs::perms(0555));
    const int code = RunChild([&] {
        if (::geteuid() == 0 && !test::SwitchToUser(test::OtherUid, test::OtherGid)) {
            return 3;
        }
        try {
            WritePrivateProfileString("Param", "K", "new", Ini);
        } catch (const EIniFileException&) {
            return 0;
        }
        return 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(ReadFile(IniPath()), "[Param]\nK=old\n");
}

// Two programs saving at once: every key keeps the value its last write gave.
TEST_F(Profile, ConcurrentWritersLoseNoKey) {
    constexpr int Rounds = 60;
    auto writer = [](const char* key) {
        return [key] {
            for (int i = 1; i <= Rounds; ++i) {
                WritePrivateProfileString("Param", key, std::to_string(i), Ini);
            }
            return 0;
        };
    };
    const pid_t a = test::StartChild(writer("A"));
    const int b = RunChild(writer("B"));
    ASSERT_EQ(test::WaitChild(a), 0);
    ASSERT_EQ(b, 0);
    EXPECT_EQ(GetPrivateProfileString("Param", "A", "", Ini), std::to_string(Rounds));
    EXPECT_EQ(GetPrivateProfileString("Param", "B", "", Ini), std::to_string(Rounds));
}

// A link whose target does not exist yet stays a link: the write creates the
// file it names.
TEST_F(Profile, DanglingLinkIsWrittenThroughToItsTarget) {
    fs::create_directories(ConfigDir());
    fs::create_directory(Root() / "dotfiles");
    fs::create_symlink("../dotfiles/tavimo.ini", IniPath());
    WritePrivateProfileString("Param", "K", "v", Ini);
    EXPECT_TRUE(fs::is_symlink(IniPath()));
    EXPECT_EQ(ReadFile(Root() / "dotfiles" / "tavimo.ini"), "[Param]\nK=v\n");

    // A target in a folder that is not there is refused; the link stays.
    fs::remove(IniPath());
    fs::create_symlink(Root() / "gone" / "tavimo.ini", IniPath());
    EXPECT_THROW(WritePrivateProfileString("Param", "K", "v", Ini), EIniFileException);
    EXPECT_TRUE(fs::is_symlink(IniPath()));
    EXPECT_FALSE(fs::exists(Root() / "gone"));

    // So is a loop of links.
    fs::remove(IniPath());
    fs::create_symlink("Tavimo.ini", IniPath());
    EXPECT_THROW(WritePrivateProfileString("Param", "K", "v", Ini), EIniFileException);
    EXPECT_TRUE(fs::is_symlink(IniPath()));
}

// A shared, sticky configuration folder: a link at the file's name is
// followed only where the kernel's protection of such folders would follow
// it, whether or not that protection is switched on. Another user's link
// must neither rewrite a file of ours nor create one where they chose, and a
// read does not go through it either.
TEST_F(Profile, AnotherUsersLinkInASharedStickyFolderIsNotFollowed) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << test::NeedsRootToSwitchUser;
    }
    struct LinkCase {
        const char* what;
        fs::perms folderMode;
        bool otherUserOwnsFolder;
        bool otherUsersLink;
        bool targetExists;
        bool followed;
    };
    const auto shared = fs::perms(01777);
    const LinkCase cases[] = {
        {"another user's link to a file of ours", shared, false, true, true, false},
        {"another user's dangling link", shared, false, true, false, false},
        {"our own link", shared, false, false, true, true},
        {"another user's link, folder not sticky", fs::perms(0777), false, true, true, true},
        {"another user's link in their own folder", shared, true, true, true, true},
    };
    fs::permissions(Root(), fs::perms(0755));
    const fs::path mine = Root() / "mine.ini";
    const fs::path chosen = Root() / "chosen.ini";
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(ConfigDir());
        fs::remove(chosen);
        fs::create_directories(ConfigDir());
        fs::permissions(ConfigDir(), c.folderMode);
        ASSERT_EQ(::chown(ConfigDir().c_str(), c.otherUserOwnsFolder ? test::OtherUid : 0,
                          c.otherUserOwnsFolder ? test::OtherGid : 0),
                  0);
        WriteFile(mine, "[Param]\nK=mine\n");
        const fs::path target = c.targetExists ? mine : chosen;
        if (c.otherUsersLink) {
            ASSERT_EQ(test::RunAsOtherUser([&] {
                          return ::symlink(target.c_str(), IniPath().c_str()) == 0 ? 0 : 1;
                      }),
                      0);
        } else {
            fs::create_symlink(target, IniPath());
        }

        EXPECT_EQ(GetPrivateProfileString("Param", "K", "default", Ini),
                  c.followed ? "mine" : "default");
        EXPECT_EQ(
            FailsWithTheWriteError([] { WritePrivateProfileString("Param", "K", "new", Ini); }),
            c.followed ? 1 : 0);
        EXPECT_TRUE(fs::is_symlink(IniPath()));
        EXPECT_EQ(ReadFile(mine), c.followed ? "[Param]\nK=new\n" : "[Param]\nK=mine\n");
        EXPECT_FALSE(fs::exists(chosen)) << "a file where the other user chose";
    }
}

// Another user who can open the configuration directory holds its lock: the
// write gives up after its time limit instead of hanging.
TEST_F(Profile, LockHeldByAnotherUserFailsTheWriteInBoundedTime) {
    if (!test::CanActAsOtherUser()) {
        GTEST_SKIP() << test::NeedsRootToSwitchUser;
    }
    WriteIni("[Param]\nK=old\n");
    fs::permissions(Root(), fs::perms(0755));
    fs::permissions(ConfigDir(), fs::perms(0755));
    test::LockHeldByOtherUser holder(ConfigDir());
    ASSERT_TRUE(holder.Held());
    const int code = test::WaitChildFor(test::StartChild([] {
                                            return FailsWithTheWriteError([] {
                                                WritePrivateProfileString("Param", "K", "new", Ini);
                                            });
                                        }),
                                        ProfileLockLimit * 10);
    EXPECT_EQ(code, 0) << "-1: the write was still waiting for the lock";
    EXPECT_EQ(ReadFile(IniPath()), "[Param]\nK=old\n");
}

// Reading and writing a file of millions of empty lines keeps no per-line
// data: the memory a child needs stays a small multiple of the file's size
// (a vector of line records takes about 80 bytes per line, 20 times as much).
TEST_F(Profile, AHugeFileOfEmptyLinesCostsMemoryInProportionToItsSize) {
    constexpr std::size_t Size = 8u << 20;
    {
        fs::create_directories(ConfigDir());
        std::ofstream out(IniPath(), std::ios::binary);
        out << "[Param]\nK=old\n";
        const std::string block(1u << 16, '\n');
        for (std::size_t written = 0; written < Size; written += block.size()) {
            out << block;
        }
        out << "[Param]\nL=last\n";
    }
    const int code = RunChild([] {
        const auto residentKiB = [] {
            std::ifstream statm("/proc/self/statm");
            long pages = 0;
            long resident = 0;
            statm >> pages >> resident;
            return resident * (::sysconf(_SC_PAGESIZE) / 1024);
        };
        const long before = residentKiB();
        if (GetPrivateProfileString("Param", "L", "", Ini) != "last") {
            return 2;
        }
        WritePrivateProfileString("Param", "M", "new", Ini);
        if (GetPrivateProfileString("Param", "M", "", Ini) != "new") {
            return 3;
        }
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const long grownKiB = usage.ru_maxrss - before;
        return grownKiB < static_cast<long>(6 * Size / 1024) ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "2, 3: wrong values; 4: too much memory";
    const std::string text = ReadFile(IniPath());
    EXPECT_EQ(text.size(), Size + 35);
    EXPECT_TRUE(text.starts_with("[Param]\nK=old\nM=new\n\n"));
}

} // namespace
} // namespace tavimo
