// SPDX-License-Identifier: GPL-3.0-or-later
// A shared block that a peer truncates: the receiver and the sender attached
// to it go on, and every traced operation reports the loss as a code.

#include "support/buffer_block.h"

#include "framework/u_buffer/u_buffer.h"
#include "platform/filemap/file_mapping.h"
#include "platform/filemap/view_guard.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <string>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavimo {
namespace {

constexpr UWord Slots = 4;
constexpr UWord ItemBytes = 720;

class TruncatedBlock : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        mapping = CreateFileMapping(name, test::SharedBlockSize(Slots, ItemBytes), ec);
        ASSERT_FALSE(ec) << ec.message();
        receiverView = MapViewOfFile(mapping, 0, ec);
        senderView = MapViewOfFile(mapping, 0, ec);
        ASSERT_TRUE(receiverView && senderView);
        TPError perr = nullptr;
        receiver.Pinit(0, 0, 0, Slots, ItemBytes, TOBufferMode::bmShared, perr);
        ASSERT_EQ(receiver.FAlloc(receiverView.Data(), receiverView.Size())->Code, 0);
        sender.Pinit(0, 0, 0, 0, 0, TOBufferMode::bmSubscriber, perr);
        ASSERT_EQ(sender.FSubscribe(senderView.Data(), senderView.Size())->Code, 0);
        reserved = sender.FFindFree(item);
        ASSERT_NE(item, nullptr);
        std::memset(item, 0x11, ItemBytes);
        ASSERT_EQ(sender.FSendItem(reserved)->Code, 0);
        reservedAgain = sender.FFindFree(itemAgain);
        ASSERT_NE(itemAgain, nullptr);
    }

    // Another process cuts the shared memory object to `size` bytes.
    void TruncateInPeer(off_t size) {
        const std::string target = name;
        ASSERT_EQ(test::RunChild([&] {
                      std::error_code ec;
                      FileMapping peer = OpenFileMapping(target, ec);
                      return !ec && ::ftruncate(peer.Descriptor(), size) == 0 ? 0 : 1;
                  }),
                  0);
    }

    static void ExpectLost(const TErrorRec& rec) {
        EXPECT_EQ(rec.Code, ErrBlockLost.Code);
        EXPECT_EQ(rec.SubCode, ErrBlockLost.SubCode);
        EXPECT_EQ(rec.Text.view(), TextBlockLost);
    }

    std::string name = "truncated-block-" + std::to_string(::getpid());
    FileMapping mapping;
    MappedView receiverView;
    MappedView senderView;
    TOBuffer receiver;
    TOBuffer sender;
    UWord reserved = 0;
    UWord reservedAgain = 0;
    std::byte* item = nullptr;
    std::byte* itemAgain = nullptr;
};

TEST_F(TruncatedBlock, TheSenderWritesAndGoesOnWithACode) {
    TruncateInPeer(0);
    // Filling the held item touches pages that no longer exist.
    std::memset(itemAgain, 0x33, ItemBytes);
    EXPECT_TRUE(sender.FBlockLost());
    ExpectLost(*sender.FSendItem(reservedAgain));
    std::byte* next = nullptr;
    EXPECT_EQ(sender.FFindFree(next), 0);
    EXPECT_EQ(next, nullptr);
    // The receiver's own view of the block is lost on its first access.
    EXPECT_EQ(receiver.FItemAddress(reserved), nullptr);
    ExpectLost(*receiver.FKillItem(reserved));
}

TEST_F(TruncatedBlock, TheReceiverReadsAndGoesOnWithACode) {
    // Cut at a page inside the header: the slot entries still read, the
    // item and UsedCount behind them do not.
    TruncateInPeer(8192);
    ASSERT_TRUE(receiver.FIsSent(reserved));
    const std::byte* source = receiver.FItemAddress(reserved);
    ASSERT_NE(source, nullptr);
    std::byte copy[ItemBytes];
    std::memcpy(copy, source, ItemBytes);
    // What the copy read is not the item; the buffer knows.
    EXPECT_EQ(copy[0], std::byte{0});
    EXPECT_TRUE(receiver.FBlockLost());
    EXPECT_FALSE(receiver.FIsSent(reserved));
    ExpectLost(*receiver.FKillItem(reserved));
    ExpectLost(*receiver.FRestorBootState());
    // The sender's view is another mapping: lost only when it touches it.
    EXPECT_FALSE(sender.FBlockLost());
}

// Blocks attached and dropped one after the other give their guard back: a
// block attached after many others is still guarded when it is cut short.
TEST(GuardedViews, AreGivenBackWhenTheirBufferIsDropped) {
    const int code = test::RunChild([] {
        const std::string name = "guards-given-back-" + std::to_string(::getpid());
        std::error_code ec;
        FileMapping mapping = CreateFileMapping(name, test::SharedBlockSize(Slots, ItemBytes), ec);
        MappedView view = MapViewOfFile(mapping, 0, ec);
        if (ec || !view) {
            return 2;
        }
        TPError perr = nullptr;
        for (int i = 0; i < 70; ++i) {
            TOBuffer dropped;
            dropped.Pinit(0, 0, 0, 0, 0, TOBufferMode::bmSubscriber, perr);
            dropped.FSubscribe(view.Data(), view.Size());
        }
        TOBuffer receiver;
        receiver.Pinit(0, 0, 0, Slots, ItemBytes, TOBufferMode::bmShared, perr);
        if (receiver.FAlloc(view.Data(), view.Size())->Code != 0 ||
            ::ftruncate(mapping.Descriptor(), 0) != 0) {
            return 3;
        }
        const TErrorRec& rec = *receiver.FRestorBootState();
        return rec.Code == ErrBlockLost.Code && receiver.FBlockLost() ? 0 : 4;
    });
    EXPECT_EQ(code, 0) << "-1: the process was ended by the fault";
}

enum class Sender { Kill, QueueAtTheView };

// A SIGBUS that a process sends is no fault of a view, whatever address it
// carries: it ends the process as it would without the guard, and never
// makes a view lost.
class SentSigbus : public ::testing::TestWithParam<Sender> {};

TEST_P(SentSigbus, EndsTheProcessAndLeavesTheViewsAlone) {
    constexpr int Survived = 10;
    constexpr int SurvivedAndLost = 11;
    const Sender sender = GetParam();
    const pid_t child = test::StartChild([sender] {
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        const std::string name = "sent-sigbus-" + std::to_string(::getpid());
        std::error_code ec;
        FileMapping mapping = CreateFileMapping(name, 4096, ec);
        MappedView view = MapViewOfFile(mapping, 0, ec);
        if (ec || !view) {
            return 2;
        }
        const ViewGuard guard(view.Data(), view.Size());
        if (sender == Sender::Kill) {
            ::kill(::getpid(), SIGBUS);
        } else {
            siginfo_t info{};
            info.si_signo = SIGBUS;
            info.si_code = SI_QUEUE;
            info.si_addr = view.Data() + 64;
            ::syscall(SYS_rt_sigqueueinfo, ::getpid(), SIGBUS, &info);
        }
        return guard.Lost() ? SurvivedAndLost : Survived;
    });
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << "no view to guard";
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == SurvivedAndLost)
        << "the sent signal marked a healthy view lost";
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == Survived)
        << "the sent signal was swallowed";
#if !defined(__SANITIZE_ADDRESS__)
    // (The address sanitizer's handler, installed before the guard, ends the
    // process with its report instead.)
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGBUS) << status;
#endif
}

INSTANTIATE_TEST_SUITE_P(Senders, SentSigbus,
                         ::testing::Values(Sender::Kill, Sender::QueueAtTheView),
                         [](const ::testing::TestParamInfo<Sender>& param) {
                             return param.param == Sender::Kill ? "Kill" : "QueueAtTheView";
                         });

} // namespace
} // namespace tavimo
