// SPDX-License-Identifier: GPL-3.0-or-later
// The POSIX helpers: whole writes that report a full device, and a lock that
// gives up after its time limit instead of waiting for its holder.

#include "platform/os/posix_io.h"
#include "support/temp_dir.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

namespace tavimo::posix {
namespace {

using namespace std::chrono_literals;

TEST(PosixIo, WriteFullReportsAFullDevice) {
    Fd full(::open("/dev/full", O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(full);
    EXPECT_FALSE(WriteFull(full.Get(), std::string(100, 'x')));
    EXPECT_EQ(errno, ENOSPC);
}

TEST(PosixIo, ReadFullStopsAtTheEndAndReadToEndTakesTheRest) {
    test::TempDir dir;
    const auto path = dir / "f";
    {
        Fd out(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
        ASSERT_TRUE(WriteFull(out.Get(), std::string(70000, 'a') + "end"));
        ASSERT_TRUE(out.Close());
    }
    Fd in(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    char head[10];
    EXPECT_EQ(ReadFull(in.Get(), head, sizeof head), 10);
    std::string rest;
    ASSERT_TRUE(ReadToEnd(in.Get(), rest));
    EXPECT_EQ(rest.size(), 70000u + 3 - 10);
    EXPECT_TRUE(rest.ends_with("aend"));
    EXPECT_EQ(ReadFull(in.Get(), head, sizeof head), 0);
}

TEST(PosixIo, LockWithinGivesUpWhileAnotherHolderKeepsTheLock) {
    test::TempDir dir;
    Fd holder(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    Fd waiter(::open(dir.Path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_EQ(LockWithin(holder.Get(), LockMode::Exclusive, 0ms), LockResult::Locked);
    EXPECT_EQ(LockWithin(waiter.Get(), LockMode::Exclusive, 50ms), LockResult::TimedOut);
    EXPECT_EQ(LockWithin(waiter.Get(), LockMode::Shared, 0ms), LockResult::TimedOut);
    ASSERT_TRUE(holder.Close());
    EXPECT_EQ(LockWithin(waiter.Get(), LockMode::Exclusive, 0ms), LockResult::Locked);
}

} // namespace
} // namespace tavimo::posix
