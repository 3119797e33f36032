// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// What ReportError needs of the error channel. The channel itself is built on
// the message manager, which builds on the error unit; this interface breaks
// that cycle. The messaging unit creates the one channel at start-up and
// installs it here.

#include <cstddef>

namespace tavimo {

class ErrorChannelPort {
public:
    virtual ~ErrorChannelPort() = default;
    // True once a receiver has announced its block and the channel attached.
    virtual bool Linked() const = 0;
    // An item area of at least 720 bytes reserved for this sender, or nullptr
    // when no item is free (the channel tells the user itself).
    virtual std::byte* FGetErrorSlot() = 0;
    // Hands the held item to the receiver; false when sending failed (the
    // channel tells the user itself).
    virtual bool FSendSlot() = 0;
};

// nullptr until the error unit's start-up has created the channel.
extern ErrorChannelPort* ErrorChannel;

} // namespace tavimo
