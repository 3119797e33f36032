// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the candidate carriers for thread messages between processes, so
// that the choice in platform/threadmsg rests on figures from this machine:
//   - a FIFO per thread, enlarged with F_SETPIPE_SZ, opened per post;
//   - an unconnected Unix datagram socket (sendto per post);
//   - a Unix stream socket, one connection per post (the receiver learns the
//     poster's uid from SO_PEERCRED);
//   - a ring of 12-byte records in shared memory with a futex wake-up.
// For each it prints how many posts a busy target (one that reads nothing)
// holds before a non-blocking post fails, and posts per second to a target
// that keeps reading in another process.

#include "support/child_process.h"
#include "support/temp_dir.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/futex.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

struct Msg {
    std::uint32_t message, wparam, lparam;
};
static_assert(sizeof(Msg) == 12);

constexpr int kPosts = 100000;

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---- FIFO ----
bool FifoPost(const std::string& path, const Msg& m) {
    const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool ok = write(fd, &m, sizeof m) == static_cast<ssize_t>(sizeof m);
    close(fd);
    return ok;
}

// A child that holds the FIFO's reading end (enlarged) and reads kPosts
// messages from it; its pid.
pid_t StartFifoReader(const std::string& path) {
    const int rd = open(path.c_str(), O_RDWR | O_CLOEXEC);
    fcntl(rd, F_SETPIPE_SZ, 1 << 20);
    const pid_t child = tavimo::test::StartChild([rd] {
        Msg buf[512];
        long got = 0;
        while (got < kPosts) {
            const ssize_t n = read(rd, buf, sizeof buf);
            if (n > 0) {
                got += n / static_cast<long>(sizeof(Msg));
            }
        }
        return 0;
    });
    close(rd);
    return child;
}

void MeasureFifo(const std::string& dir) {
    const std::string path = dir + "/fifo";
    mkfifo(path.c_str(), 0600);
    // Busy target: opened for reading, never read.
    const int rd = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    const int size = fcntl(rd, F_SETPIPE_SZ, 1 << 20);
    int held = 0;
    while (FifoPost(path, Msg{1, 2, 3})) {
        ++held;
    }
    close(rd);
    std::printf("fifo (pipe %d bytes): busy target holds %d posts\n", size, held);

    const pid_t child = StartFifoReader(path);
    // The parent posts; the child holds the reading end.
    usleep(20000);
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 0; i < kPosts; ++i) {
        if (!FifoPost(path, Msg{1, static_cast<std::uint32_t>(i), 0})) {
            ++failed;
        }
    }
    const double s = Seconds(start);
    tavimo::test::WaitChild(child);
    std::printf("fifo, opened per post: %.0f posts/s to a reading target, %d failed\n", kPosts / s,
                failed);

    // The same with the write end kept open between posts.
    const pid_t reader = StartFifoReader(path);
    const int wr = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    const auto kept = std::chrono::steady_clock::now();
    failed = 0;
    for (int i = 0; i < kPosts; ++i) {
        const Msg m{1, static_cast<std::uint32_t>(i), 0};
        while (write(wr, &m, sizeof m) != static_cast<ssize_t>(sizeof m)) {
            ++failed; // full for a moment: the reader is behind
        }
    }
    const double k = Seconds(kept);
    tavimo::test::WaitChild(reader);
    close(wr);
    std::printf("fifo, write end kept: %.0f posts/s to a reading target, %d full retries\n",
                kPosts / k, failed);
    unlink(path.c_str());
}

// ---- unconnected datagram ----
void MeasureDgram(const std::string& dir) {
    const std::string path = dir + "/dgram";
    const int rd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    bind(rd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    const int wr = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    int held = 0;
    const Msg m{1, 2, 3};
    while (sendto(wr, &m, sizeof m, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&addr),
                  sizeof addr) == static_cast<ssize_t>(sizeof m)) {
        ++held;
    }
    std::printf("unix datagram, unconnected: busy target holds %d posts\n", held);
    close(wr);
    close(rd);
    unlink(path.c_str());
}

// ---- stream connection per post ----
bool StreamPost(const sockaddr_un& addr, const Msg& m) {
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0 &&
              send(fd, &m, sizeof m, MSG_DONTWAIT | MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof m);
    close(fd);
    return ok;
}

void MeasureStream(const std::string& dir) {
    const std::string path = dir + "/stream";
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", path.c_str());
    int ls = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(ls, 65535);
    int held = 0;
    while (held < 200000 && StreamPost(addr, Msg{1, 2, 3})) {
        ++held;
    }
    close(ls);
    unlink(path.c_str());
    std::printf("unix stream, connection per post: busy target holds %d posts\n", held);

    ls = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(ls, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(ls, 65535);
    const pid_t child = tavimo::test::StartChild([ls] {
        for (int got = 0; got < kPosts;) {
            const int c = accept4(ls, nullptr, nullptr, SOCK_CLOEXEC);
            ucred cred{};
            socklen_t len = sizeof cred;
            getsockopt(c, SOL_SOCKET, SO_PEERCRED, &cred, &len);
            Msg m{};
            if (read(c, &m, sizeof m) == static_cast<ssize_t>(sizeof m)) {
                ++got;
            }
            close(c);
        }
        return 0;
    });
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 0; i < kPosts; ++i) {
        if (!StreamPost(addr, Msg{1, static_cast<std::uint32_t>(i), 0})) {
            ++failed;
        }
    }
    const double s = Seconds(start);
    // Posts that failed never arrive; let the reader go.
    for (int i = 0; i < failed; ++i) {
        StreamPost(addr, Msg{});
    }
    tavimo::test::WaitChild(child);
    close(ls);
    unlink(path.c_str());
    std::printf("unix stream: %.0f posts/s to a reading target, %d failed\n", kPosts / s, failed);
}

// ---- shared-memory ring with a futex wake-up ----
struct Ring {
    static constexpr std::uint32_t kSlots = 8192;
    std::atomic<std::uint32_t> head; // next slot to reserve (posters)
    std::atomic<std::uint32_t> tail; // next slot to read (reader)
    std::atomic<std::uint32_t> wake; // futex word, bumped on each post
    struct Slot {
        std::atomic<std::uint32_t> seq;
        Msg msg;
    } slots[kSlots];
};

bool RingPost(Ring* r, const Msg& m) {
    std::uint32_t h = r->head.load();
    do {
        if (h - r->tail.load() >= Ring::kSlots) {
            return false;
        }
    } while (!r->head.compare_exchange_weak(h, h + 1));
    Ring::Slot& s = r->slots[h % Ring::kSlots];
    s.msg = m;
    s.seq.store(h + 1, std::memory_order_release);
    r->wake.fetch_add(1);
    syscall(SYS_futex, &r->wake, FUTEX_WAKE, 1, nullptr, nullptr, 0);
    return true;
}

void MeasureRing() {
    void* mem =
        mmap(nullptr, sizeof(Ring), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    auto* r = new (mem) Ring{};
    int held = 0;
    while (RingPost(r, Msg{1, 2, 3})) {
        ++held;
    }
    std::printf("shm ring (%u slots): busy target holds %d posts\n", Ring::kSlots, held);
    r->head = 0;
    r->tail = 0;
    for (auto& s : r->slots) {
        s.seq = 0;
    }
    const pid_t child = tavimo::test::StartChild([r] {
        std::uint32_t t = 0;
        while (t < static_cast<std::uint32_t>(kPosts)) {
            const std::uint32_t w = r->wake.load();
            Ring::Slot& s = r->slots[t % Ring::kSlots];
            if (s.seq.load(std::memory_order_acquire) == t + 1) {
                ++t;
                r->tail.store(t);
                continue;
            }
            syscall(SYS_futex, &r->wake, FUTEX_WAIT, w, nullptr, nullptr, 0);
        }
        return 0;
    });
    const auto start = std::chrono::steady_clock::now();
    int failed = 0;
    for (int i = 0; i < kPosts; ++i) {
        while (!RingPost(r, Msg{1, static_cast<std::uint32_t>(i), 0})) {
            ++failed; // full: a real poster would report failure here
        }
    }
    const double s = Seconds(start);
    tavimo::test::WaitChild(child);
    std::printf("shm ring: %.0f posts/s to a reading target, %d full retries\n", kPosts / s,
                failed);
    munmap(mem, sizeof(Ring));
}

} // namespace

int main() {
    // The FIFO and the sockets get names in a private folder of the run.
    const tavimo::test::TempDir scratch("tavimo-cand");
    const std::string dir = scratch.Path().string();
    MeasureFifo(dir);
    MeasureDgram(dir);
    MeasureStream(dir);
    MeasureRing();
    return 0;
}
