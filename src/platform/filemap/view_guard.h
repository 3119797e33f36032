#pragma once
// Survives a shared block that another process truncates.
//
// A view of a shared memory object raises SIGBUS on any access to a page that
// lies behind the object's end, and a peer of the same user can shrink the
// object at any moment: no check of its size before an access can close that
// window. So, as the long-lived shared-memory servers do, a guarded view is
// registered here, and a SIGBUS inside it replaces the whole view with private
// zero pages at the same address (the access then completes, reading zeros or
// writing nowhere) and marks the view lost. The owner of the view asks Lost()
// after its accesses and reports the loss instead of trusting what it read.
// Only a fault the kernel raised for an access is handled so. A SIGBUS
// anywhere else, and every SIGBUS that a process sent (kill, sigqueue), goes
// to the handler that was installed before, or ends the process as it would
// have.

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
