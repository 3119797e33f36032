// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Survives a shared block that another process truncates: a SIGBUS inside a
// guarded view replaces the view with private zero pages and marks it lost,
// and its owner asks Lost() after its accesses instead of trusting what it
// read. Why no size check can do this: docs/design/shared_views.md.

#include <cstddef>

namespace tavimo {

class ViewGuard {
public:
    ViewGuard() = default;
    // Guards [base, base + size) until destruction; base must be the start
    // of a mapping of at least size bytes (whole pages).
    ViewGuard(void* base, std::size_t size) noexcept;
    ViewGuard(const ViewGuard&) = delete;
    ViewGuard& operator=(const ViewGuard&) = delete;
    ~ViewGuard();

    // True once an access to the view faulted: its memory is no longer the
    // shared block.
    bool Lost() const noexcept;

private:
    int entry_ = -1;
};

} // namespace tavimo
