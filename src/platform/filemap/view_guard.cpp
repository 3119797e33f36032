// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/filemap/view_guard.h"

#include "platform/os/posix_io.h"

#include <array>
#include <atomic>
#include <csignal>
#include <cstdint>
#include <mutex>
#include <sys/mman.h>

namespace tavimo {
namespace {

struct Guarded {
    std::atomic<bool> claimed{false};
    std::atomic<std::uintptr_t> base{0};
    std::atomic<std::size_t> size{0};
    std::atomic<bool> lost{false};
};

// More views than any process of this system keeps at once; a view beyond
// them stays unguarded.
constexpr std::size_t MaxGuarded = 64;
std::array<Guarded, MaxGuarded> guarded;
struct sigaction previous {};
std::once_flag installed;

// True for a fault the kernel raised because an access to memory failed. A
// SIGBUS that a process sent (kill, sigqueue, tgkill) carries an address that
// its sender chose, or none: it says nothing about any view.
bool RaisedByAnAccess(const siginfo_t* info) {
    return info->si_code == BUS_ADRERR || info->si_code == BUS_ADRALN ||
           info->si_code == BUS_OBJERR;
}

// What the signal would have done without the guard: the handler installed
// before it, or the default action (ending the process).
void PassOn(int sig, siginfo_t* info, void* context) {
    if ((previous.sa_flags & SA_SIGINFO) != 0 && previous.sa_sigaction != nullptr) {
        previous.sa_sigaction(sig, info, context);
        return;
    }
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler == SIG_IGN) {
        return;
    }
    if ((previous.sa_flags & SA_SIGINFO) == 0 && previous.sa_handler != SIG_DFL) {
        previous.sa_handler(sig);
        return;
    }
    ::signal(SIGBUS, SIG_DFL);
    if (!RaisedByAnAccess(info)) {
        // A sent signal is not sent again by returning: raise it anew, now
        // with the default action (SA_NODEFER: it is not blocked here).
        ::raise(SIGBUS);
    }
    // A fault: the access runs again and ends the process with SIGBUS.
}

void OnSigbus(int sig, siginfo_t* info, void* context) {
    if (!RaisedByAnAccess(info)) {
        PassOn(sig, info, context);
        return;
    }
    const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (Guarded& g : guarded) {
        const std::uintptr_t base = g.base.load(std::memory_order_acquire);
        const std::size_t size = g.size.load(std::memory_order_acquire);
        if (base == 0 || address < base || address - base >= size) {
            continue;
        }
        // mmap is async-signal-safe; MAP_FIXED swaps the pages in one step.
        void* replaced =
            posix::Sys(::mmap, reinterpret_cast<void*>(base), size, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
        if (replaced != MAP_FAILED) {
            g.lost.store(true, std::memory_order_release);
            return;
        }
        break;
    }
    PassOn(sig, info, context);
}

void Install() {
    struct sigaction action {};
    action.sa_sigaction = OnSigbus;
    action.sa_flags = SA_SIGINFO | SA_NODEFER;
    sigemptyset(&action.sa_mask);
    posix::Sys(::sigaction, SIGBUS, &action, &previous);
}

} // namespace

ViewGuard::ViewGuard(void* base, std::size_t size) noexcept {
    std::call_once(installed, Install);
    for (std::size_t i = 0; i < MaxGuarded; ++i) {
        Guarded& g = guarded[i];
        if (g.claimed.exchange(true, std::memory_order_acq_rel)) {
            continue;
        }
        g.lost.store(false, std::memory_order_relaxed);
        g.size.store(size, std::memory_order_release);
        g.base.store(reinterpret_cast<std::uintptr_t>(base), std::memory_order_release);
        entry_ = static_cast<int>(i);
        return;
    }
}

ViewGuard::~ViewGuard() {
    if (entry_ < 0) {
        return;
    }
    Guarded& g = guarded[static_cast<std::size_t>(entry_)];
    g.base.store(0, std::memory_order_release);
    g.size.store(0, std::memory_order_release);
    g.lost.store(false, std::memory_order_relaxed);
    g.claimed.store(false, std::memory_order_release);
}

bool ViewGuard::Lost() const noexcept {
    return entry_ >= 0 &&
           guarded[static_cast<std::size_t>(entry_)].lost.load(std::memory_order_acquire);
}

} // namespace tavimo
