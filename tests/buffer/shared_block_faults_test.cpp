// A shared block that a peer truncates: the receiver and the sender attached
// to it go on, and every traced operation reports the loss as a code.

#include "buffer_test_support.h"

#include "framework/u_buffer/u_buffer.h"
#include "platform/filemap/file_mapping.h"
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <unistd.h>

namespace tavimo {
namespace {

constexpr UWord Slots = 4;
constexpr UWord ItemBytes = 720;

class TruncatedBlock : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        mapping = CreateFileMapping(name, testing::SharedBlockSize(Slots, ItemBytes), ec);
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
        ASSERT_EQ(testing::RunChild([&] {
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

} // namespace
} // namespace tavimo
