// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The one door of the platform layer to the system calls: Sys, which calls
// one again while a signal interrupts it (EINTR); an owner for a file
// descriptor, the only place that closes one; whole reads and writes; and an
// advisory lock (flock) that is waited for a bounded time only, so that a
// process of another user that holds the lock can never make us hang.
//
// Errors are reported the POSIX way: a false or -1 answer with errno set, or
// a LockResult. The modules above turn errno into their own outcome at the
// call (LastError).

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <system_error>
#include <type_traits>

namespace tavimo::posix {

// errno, as a std::error_code: what a call of this header (or a system call)
// that just failed says about why.
inline std::error_code LastError() noexcept {
    return {errno, std::generic_category()};
}

// Owns one file descriptor and closes it when it goes out of scope.
class Fd {
public:
    Fd() noexcept = default;
    explicit Fd(int fd) noexcept : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.Release()) {}
    Fd& operator=(Fd&& other) noexcept;
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Close(); }

    int Get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    // Gives the descriptor up without closing it.
    int Release() noexcept;
    // Closes now. False when close failed: some file systems report a write
    // error only there, so a writer must treat it as a failed write.
    bool Close() noexcept;

private:
    int fd_ = -1;
};

// Calls `call` again for as long as it answers -1 with errno EINTR, and gives
// its last answer. For any call that fails with -1 and errno.
template <class Call> auto RetryOnEintr(Call&& call) -> decltype(call()) {
    for (;;) {
        const auto result = call();
        if (!(result == -1 && errno == EINTR)) {
            return result;
        }
    }
}

namespace detail {

// True for a function of fixed parameters (not open, fcntl, ioctl, whose
// last parameters are variadic).
template <class F> inline constexpr bool FixedParameters = false;
template <class R, class... P, bool N>
inline constexpr bool FixedParameters<R (*)(P...) noexcept(N)> = true;

template <class Call> auto AgainWhileInterrupted(Call call) {
    if constexpr (std::is_integral_v<decltype(call())>) {
        return RetryOnEintr(call);
    } else {
        return call(); // a call that answers a pointer (mmap, opendir) is never interrupted
    }
}

} // namespace detail

// Calls the system call `call` with `args`, written Sys(::open, path, flags):
// again for as long as it answers -1 with errno EINTR, and gives its last
// answer. The arguments take the call's own parameter types at the call, as
// in a direct call. Closing a descriptor is Fd's alone: a close is never
// retried.
template <class R, class... P, bool N>
R Sys(R (*call)(P...) noexcept(N), std::type_identity_t<P>... args) {
    return detail::AgainWhileInterrupted([&] { return call(args...); });
}
template <class Call, class... Args>
requires(!detail::FixedParameters<Call>) auto Sys(Call call, Args... args) {
    return detail::AgainWhileInterrupted([&] { return call(args...); });
}

// Calls `call` once, also when a signal interrupts it: for a wait that a
// signal is meant to end (a loop that stops on SIGTERM), where EINTR is the
// answer.
template <class R, class... P, bool N>
R SysOnce(R (*call)(P...) noexcept(N), std::type_identity_t<P>... args) {
    return call(args...);
}

// Reads until `size` bytes are in or the file ends. The number of bytes read
// (fewer than `size` only at the end of the file), or -1 on an error.
ssize_t ReadFull(int fd, void* buffer, std::size_t size);

// Appends everything from the current position to the end of the file to
// `out`. False on a read error (what was read stays in `out`).
bool ReadToEnd(int fd, std::string& out);

// Writes every byte, going on after short writes and EINTR. False on an error;
// a write that makes no progress counts as one (errno ENOSPC).
bool WriteFull(int fd, const void* data, std::size_t size);
bool WriteFull(int fd, std::string_view data);
// The same at a file offset (pwrite); the file position does not move.
bool WriteFullAt(int fd, const void* data, std::size_t size, off_t offset);

enum class LockMode { Shared, Exclusive };

enum class LockResult {
    Locked,       // the lock is ours until the descriptor's last close (or flock LOCK_UN)
    TimedOut,     // someone else held it for the whole time limit
    NotSupported, // the file system has no such locks (ENOLCK, EOPNOTSUPP)
    Failed,       // any other error; errno says which
};

// Takes an advisory flock on `fd`, trying again until `limit` has passed.
// A zero limit tries once.
LockResult LockWithin(int fd, LockMode mode, std::chrono::milliseconds limit);

} // namespace tavimo::posix
