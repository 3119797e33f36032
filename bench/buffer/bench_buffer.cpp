// SPDX-License-Identifier: GPL-3.0-or-later
// Moves 720-byte items (the size of an error record) from a sender process to
// a receiver process, three ways, in the same run:
//   buffer, polled : the sender reserves a slot, fills it and marks it sent;
//                    the receiver scans the slots for sent items, copies each
//                    out and frees its slot (FKillItem). Shared memory only.
//   buffer + pipe  : the same, and the sender writes the slot id into a pipe
//                    for each item, as a thread message will announce it; the
//                    receiver waits on the pipe instead of scanning.
//   socket pair    : a Unix datagram socket pair carries the items themselves.
// Each way runs five times; the median is printed, in items per second.
//
// Usage: bench_buffer [items]   (default 200000)

#include "framework/u_buffer/u_buffer.h"
#include "platform/filemap/file_mapping.h"
#include "support/buffer_block.h"
#include "support/child_process.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <sched.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

using namespace tavimo;

namespace {

constexpr std::uint16_t ItemBytes = 720;
constexpr std::uint16_t Slots = 78; // the most 720-byte items a 64 KiB block holds

using Clock = std::chrono::steady_clock;

void FillItem(std::byte* item, std::uint32_t seq) {
    std::memset(item, static_cast<int>(seq & 0xFF), ItemBytes);
    std::memcpy(item, &seq, sizeof seq);
}

std::uint32_t SeqOf(const std::byte* item) {
    std::uint32_t seq = 0;
    std::memcpy(&seq, item, sizeof seq);
    return seq;
}

// Runs `sender` in a child process and `receiver` here; returns items/s.
double Run(std::uint32_t items, const std::function<void()>& sender,
           const std::function<std::uint64_t()>& receiver) {
    auto start = Clock::now();
    const pid_t pid = test::StartChild([&] {
        sender();
        return 0;
    });
    std::uint64_t sum = receiver();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const std::uint64_t expected = std::uint64_t{items} * (items - 1) / 2;
    if (test::WaitChild(pid) != 0 || sum != expected) {
        std::fprintf(stderr, "bench_buffer: a run lost or damaged items\n");
        std::exit(1);
    }
    return items / seconds;
}

struct SharedBlock {
    FileMapping mapping;
    MappedView view;
    TOBuffer receiver;

    SharedBlock() {
        const std::string name = "bench-buffer-" + std::to_string(::getpid());
        std::error_code ec;
        const std::size_t size = std::size_t{Slots} * ItemBytes + 8819;
        mapping = CreateFileMapping(name, size, ec);
        if (!ec) {
            view = MapViewOfFile(mapping, size, ec);
        }
        if (ec) {
            std::fprintf(stderr, "bench_buffer: %s\n", ec.message().c_str());
            std::exit(1);
        }
        TPError perr = nullptr;
        receiver.Pinit(0, 0, 0, Slots, ItemBytes, TOBufferMode::bmShared, perr);
        if (receiver.FAlloc(view.Data(), view.Size())->Code != 0) {
            std::exit(1);
        }
    }
    // The sender's side: its own view of the same mapping.
    void Subscribe(TOBuffer& sender, MappedView& own) {
        std::error_code ec;
        own = MapViewOfFile(mapping, 0, ec);
        TPError perr = nullptr;
        sender.Pinit(0, 0, 0, 0, 0, TOBufferMode::bmSubscriber, perr);
        if (ec || sender.FSubscribe(own.Data(), own.Size())->Code != 0) {
            std::_Exit(2);
        }
    }
};

// A sender's whole run through its own view of the block: reserves, fills
// and sends `items` items, telling `sent` the slot of each.
template <class Sent> void SendAll(SharedBlock& block, std::uint32_t items, Sent sent) {
    TOBuffer buf;
    MappedView own;
    block.Subscribe(buf, own);
    for (std::uint32_t seq = 0; seq < items; ++seq) {
        std::byte* item = nullptr;
        const std::uint16_t id = test::ReserveSlot(buf, item);
        FillItem(item, seq);
        buf.FSendItem(id);
        sent(id);
    }
}

double BufferPolled(std::uint32_t items) {
    SharedBlock block;
    auto sender = [&] { SendAll(block, items, [](std::uint16_t) {}); };
    auto receiver = [&] {
        std::array<std::byte, ItemBytes> copy{};
        std::uint64_t sum = 0;
        std::uint32_t got = 0;
        std::uint16_t at = 0;
        int idle = 0;
        while (got < items) {
            if (block.receiver.FIsSent(at)) {
                std::memcpy(copy.data(), block.receiver.FItemAddress(at), ItemBytes);
                block.receiver.FKillItem(at);
                sum += SeqOf(copy.data());
                ++got;
                idle = 0;
            } else if (++idle == Slots) {
                ::sched_yield();
                idle = 0;
            }
            at = static_cast<std::uint16_t>((at + 1) % Slots);
        }
        return sum;
    };
    return Run(items, sender, receiver);
}

double BufferWithPipe(std::uint32_t items) {
    SharedBlock block;
    test::ChildPipe notices;
    if (!notices.Ok()) {
        std::exit(1);
    }
    auto sender = [&] {
        notices.CloseRead();
        SendAll(block, items, [&](std::uint16_t id) {
            if (!notices.Write(&id, sizeof id)) {
                std::_Exit(3);
            }
        });
    };
    auto receiver = [&] {
        notices.CloseWrite();
        std::array<std::byte, ItemBytes> copy{};
        std::array<std::uint16_t, 512> ids{};
        std::uint64_t sum = 0;
        std::uint32_t got = 0;
        std::size_t pending = 0; // bytes of a partly read id
        auto* raw = reinterpret_cast<char*>(ids.data());
        while (got < items) {
            ssize_t n = ::read(notices.ReadEnd(), raw + pending, sizeof ids - pending);
            if (n <= 0) {
                break;
            }
            std::size_t bytes = pending + static_cast<std::size_t>(n);
            std::size_t whole = bytes / sizeof(std::uint16_t);
            for (std::size_t k = 0; k < whole; ++k) {
                std::memcpy(copy.data(), block.receiver.FItemAddress(ids[k]), ItemBytes);
                block.receiver.FKillItem(ids[k]);
                sum += SeqOf(copy.data());
                ++got;
            }
            pending = bytes % sizeof(std::uint16_t);
            std::memmove(raw, raw + whole * sizeof(std::uint16_t), pending);
        }
        return sum;
    };
    return Run(items, sender, receiver);
}

double SocketPair(std::uint32_t items) {
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_DGRAM, 0, fds) != 0) {
        std::exit(1);
    }
    auto sender = [&] {
        ::close(fds[0]);
        std::array<std::byte, ItemBytes> item{};
        for (std::uint32_t seq = 0; seq < items; ++seq) {
            FillItem(item.data(), seq);
            if (::send(fds[1], item.data(), item.size(), 0) != ItemBytes) {
                std::_Exit(3);
            }
        }
    };
    auto receiver = [&] {
        ::close(fds[1]);
        std::array<std::byte, ItemBytes> copy{};
        std::uint64_t sum = 0;
        for (std::uint32_t got = 0; got < items; ++got) {
            if (::recv(fds[0], copy.data(), copy.size(), 0) != ItemBytes) {
                break;
            }
            sum += SeqOf(copy.data());
        }
        ::close(fds[0]);
        return sum;
    };
    return Run(items, sender, receiver);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    const std::uint32_t items =
        argc > 1 ? static_cast<std::uint32_t>(std::strtoul(argv[1], nullptr, 10)) : 200000U;
    std::vector<double> polled, piped, socket;
    for (int run = 0; run < 5; ++run) {
        polled.push_back(BufferPolled(items));
        piped.push_back(BufferWithPipe(items));
        socket.push_back(SocketPair(items));
    }
    const double p = Median(polled), q = Median(piped), s = Median(socket);
    std::printf("%u items of %u bytes, one sender process, one receiver process (median of 5)\n",
                items, static_cast<unsigned>(ItemBytes));
    std::printf("buffer, polled        %12.0f items/s  %.2fx the socket pair\n", p, p / s);
    std::printf("buffer + pipe notice  %12.0f items/s  %.2fx the socket pair\n", q, q / s);
    std::printf("Unix datagram pair    %12.0f items/s\n", s);
    return 0;
}
