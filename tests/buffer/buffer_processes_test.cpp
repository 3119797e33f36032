// SPDX-License-Identifier: GPL-3.0-or-later
// The buffer between real processes: this process lays the header out in a
// named mapping and takes the items; four forked senders open the mapping by
// name, map their own views (at addresses other than the receiver's),
// subscribe, and reserve, fill and send 10,000 items each, besides reserving
// and freeing items of their own that they give up. A pipe carries "sent"
// notices; the thread messages of the message manager stand in for it later.

#include "support/buffer_block.h"

#include "framework/u_buffer/u_buffer.h"
#include "platform/filemap/file_mapping.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sched.h>
#include <set>
#include <signal.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace tavimo {
namespace {

constexpr int Senders = 4;
constexpr std::uint32_t ItemsPerSender = 10000;
constexpr std::uint16_t Slots = 64;
constexpr std::uint16_t ItemBytes = 720;

enum Kind : std::uint32_t { Hello, Sent, Done };
struct Notice {
    std::uint32_t kind;
    std::uint32_t sender;
    std::uint64_t value;
};
static_assert(sizeof(Notice) <= PIPE_BUF); // each write arrives whole

std::uint8_t Pattern(std::uint32_t sender, std::uint32_t seq, std::size_t at) {
    return static_cast<std::uint8_t>(sender * 31 + seq * 7 + at);
}

void Fill(std::byte* item, std::uint32_t sender, std::uint32_t seq) {
    std::memcpy(item, &sender, 4);
    std::memcpy(item + 4, &seq, 4);
    for (std::size_t at = 8; at < ItemBytes; ++at) {
        item[at] = std::byte{Pattern(sender, seq, at)};
    }
}

bool Intact(const std::byte* item, std::uint32_t sender, std::uint32_t seq) {
    std::uint32_t s = 0, q = 0;
    std::memcpy(&s, item, 4);
    std::memcpy(&q, item + 4, 4);
    if (s != sender || q != seq) {
        return false;
    }
    for (std::size_t at = 8; at < ItemBytes; ++at) {
        if (item[at] != std::byte{Pattern(sender, seq, at)}) {
            return false;
        }
    }
    return true;
}

void Tell(int fd, Notice n) {
    while (::write(fd, &n, sizeof n) < 0 && errno == EINTR) {
    }
}

// A sender process; returns its exit status (the number of faults it saw).
int RunSender(std::uint32_t self, const std::string& name, int notices, std::byte* receiverView,
              std::size_t receiverSize) {
    std::error_code ec;
    FileMapping mapping = CreateFileMapping(name, 0, ec);
    if (ec || !mapping.AlreadyExisted()) {
        return 100;
    }
    // Sender s maps the block s + 1 times and uses the last view: the forked
    // senders place their mappings alike, so each uses an address of its own,
    // and none the receiver's, which stays mapped until then.
    std::vector<MappedView> views;
    for (std::uint32_t k = 0; k <= self; ++k) {
        views.push_back(MapViewOfFile(mapping, 0, ec));
        if (ec) {
            return 101;
        }
    }
    ::munmap(receiverView, receiverSize); // the receiver's view is not ours to use
    const MappedView& view = views.back();
    TOBuffer buf;
    TPError perr = nullptr;
    buf.Pinit(0, 0, 0, 0, 0, TOBufferMode::bmSubscriber, perr);
    if (buf.FSubscribe(view.Data(), view.Size())->Code != 0 || !buf.FAddSubscriber()) {
        return 102;
    }
    Tell(notices, {Hello, self, reinterpret_cast<std::uintptr_t>(view.Data())});
    int faults = 0;
    for (std::uint32_t seq = 0; seq < ItemsPerSender; ++seq) {
        std::byte* item = nullptr;
        std::uint16_t id = test::ReserveSlot(buf, item);
        Fill(item, self, seq);
        if (seq % 8 == 0) {
            // An item given up: fill a second slot and free it again.
            std::byte* spare = nullptr;
            std::uint16_t spareId = buf.FFindFree(spare);
            if (spare != nullptr) {
                Fill(spare, self, ~seq);
                faults += !Intact(spare, self, ~seq);
                faults += buf.FKillItem(spareId)->Code != 0;
            }
        }
        // Nobody else wrote into the slot while this sender held it.
        faults += !Intact(item, self, seq);
        faults += buf.FSendItem(id)->Code != 0;
        Tell(notices, {Sent, self, id});
    }
    Tell(notices, {Done, self, static_cast<std::uint64_t>(faults)});
    return faults > 0 ? 1 : 0;
}

TEST(BufferProcesses, FourSendersOneReceiver) {
    const std::string name = "buffer-processes-" + std::to_string(::getpid());
    const std::size_t size = test::SharedBlockSize(Slots, ItemBytes);
    std::error_code ec;
    FileMapping mapping = CreateFileMapping(name, size, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_FALSE(mapping.AlreadyExisted());
    MappedView view = MapViewOfFile(mapping, size, ec);
    ASSERT_FALSE(ec) << ec.message();

    TOBuffer receiver;
    TPError perr = nullptr;
    receiver.Pinit(0, 0, 0, Slots, ItemBytes, TOBufferMode::bmShared, perr);
    ASSERT_EQ(receiver.FAlloc(view.Data(), view.Size())->Code, 0);

    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    std::vector<pid_t> children;
    struct Reaper {
        std::vector<pid_t>& pids;
        ~Reaper() {
            for (pid_t pid : pids) {
                test::KillChild(pid);
            }
        }
    } reaper{children};
    for (std::uint32_t s = 0; s < Senders; ++s) {
        const pid_t pid = test::StartChild([&, s] {
            ::close(fds[0]);
            return RunSender(s, name, fds[1], view.Data(), view.Size());
        });
        ASSERT_GE(pid, 0);
        children.push_back(pid);
    }
    ::close(fds[1]);

    std::set<std::uintptr_t> addresses{reinterpret_cast<std::uintptr_t>(view.Data())};
    std::vector<std::vector<bool>> seen(Senders, std::vector<bool>(ItemsPerSender, false));
    std::uint32_t received = 0, duplicates = 0, damaged = 0, done = 0;
    while (done < Senders) {
        pollfd p{fds[0], POLLIN, 0};
        ASSERT_EQ(::poll(&p, 1, 60000), 1) << "senders stalled after " << received << " items";
        Notice n{};
        ssize_t got = ::read(fds[0], &n, sizeof n);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof n)) << "a sender ended early";
        ASSERT_LT(n.sender, static_cast<std::uint32_t>(Senders));
        if (n.kind == Hello) {
            addresses.insert(n.value);
        } else if (n.kind == Done) {
            EXPECT_EQ(n.value, 0U) << "sender " << n.sender << " saw faults";
            ++done;
        } else {
            auto id = static_cast<std::uint16_t>(n.value);
            ASSERT_TRUE(receiver.FIsSent(id)) << id;
            const std::byte* item = receiver.FItemAddress(id);
            std::uint32_t sender = 0, seq = 0;
            std::memcpy(&sender, item, 4);
            std::memcpy(&seq, item + 4, 4);
            if (sender != n.sender || seq >= ItemsPerSender || !Intact(item, sender, seq)) {
                ++damaged;
            } else if (seen[sender][seq]) {
                ++duplicates;
            } else {
                seen[sender][seq] = true;
                ++received;
            }
            ASSERT_EQ(receiver.FKillItem(id)->Code, 0);
        }
    }
    for (pid_t pid : children) {
        EXPECT_EQ(test::WaitChild(pid), 0) << "sender " << pid;
    }
    children.clear();
    ::close(fds[0]);

    EXPECT_EQ(received, Senders * ItemsPerSender);
    EXPECT_EQ(duplicates, 0U);
    EXPECT_EQ(damaged, 0U);
    EXPECT_EQ(addresses.size(), static_cast<std::size_t>(Senders + 1))
        << "views should lie at five different addresses";
    const TGlobalMem* header = receiver.PtGlobalMem_;
    EXPECT_EQ(header->UsedCount, 0);
    EXPECT_EQ(header->Subscribers, Senders);
    for (std::size_t i = 0; i < Slots; ++i) {
        EXPECT_EQ(header->Slots[i].InUse, 0) << i;
        EXPECT_EQ(header->Slots[i].Sent, 0) << i;
    }
}

} // namespace
} // namespace tavimo
