// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/os/posix_io.h"

#include <algorithm>
#include <sys/file.h>
#include <thread>
#include <unistd.h>
#include <utility>

namespace tavimo::posix {

Fd& Fd::operator=(Fd&& other) noexcept {
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

int Fd::Release() noexcept {
    return std::exchange(fd_, -1);
}

bool Fd::Close() noexcept {
    const int fd = Release();
    // No retry on EINTR: on Linux the descriptor is gone whatever close says,
    // and closing it again could close a descriptor another thread just got.
    return fd < 0 || ::close(fd) == 0;
}

ssize_t ReadFull(int fd, void* buffer, std::size_t size) {
    auto* bytes = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = RetryOnEintr([&] { return ::read(fd, bytes + done, size - done); });
        if (n < 0) {
            return -1;
        }
        if (n == 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

bool ReadToEnd(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ReadFull(fd, buffer, sizeof buffer);
        if (n < 0) {
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (static_cast<std::size_t>(n) < sizeof buffer) {
            return true;
        }
    }
}

namespace {

template <class WriteSome> bool WriteLoop(const void* data, std::size_t size, WriteSome writeSome) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = RetryOnEintr([&] { return writeSome(bytes + done, size - done, done); });
        if (n < 0) {
            return false;
        }
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool WriteFull(int fd, const void* data, std::size_t size) {
    return WriteLoop(data, size, [fd](const unsigned char* p, std::size_t n, std::size_t) {
        return ::write(fd, p, n);
    });
}

bool WriteFull(int fd, std::string_view data) {
    return WriteFull(fd, data.data(), data.size());
}

bool WriteFullAt(int fd, const void* data, std::size_t size, off_t offset) {
    return WriteLoop(data, size,
                     [fd, offset](const unsigned char* p, std::size_t n, std::size_t done) {
                         return ::pwrite(fd, p, n, offset + static_cast<off_t>(done));
                     });
}

LockResult LockWithin(int fd, LockMode mode, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const int operation = (mode == LockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    const Clock::time_point deadline = Clock::now() + limit;
    // Locks are normally held for microseconds: start with short naps and
    // lengthen them, so that a long wait costs little processor time.
    std::chrono::microseconds nap(200);
    constexpr std::chrono::microseconds LongestNap(20000);
    for (;;) {
        if (RetryOnEintr([&] { return ::flock(fd, operation); }) == 0) {
            return LockResult::Locked;
        }
        if (errno == ENOLCK || errno == EOPNOTSUPP) {
            return LockResult::NotSupported;
        }
        if (errno != EWOULDBLOCK) {
            return LockResult::Failed;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return LockResult::TimedOut;
        }
        std::this_thread::sleep_for(std::min<Clock::duration>(nap, deadline - now));
        nap = std::min(nap * 2, LongestNap);
    }
}

} // namespace tavimo::posix
