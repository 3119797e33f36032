// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// An error channel the tests steer: linked or not, a free slot or none, a send
// that succeeds or fails. It keeps what was copied into its slot.

#include "framework/u_error/error_channel.h"

#include <array>
#include <cstddef>

namespace tavimo::test {

class FakeChannel : public ErrorChannelPort {
public:
    bool linked = true;
    bool slotFree = true;
    bool sendOk = true;
    int slotsGiven = 0;
    int sends = 0;
    std::array<std::byte, 1024> slot{};

    bool Linked() const override { return linked; }
    std::byte* FGetErrorSlot() override {
        if (!slotFree) {
            return nullptr;
        }
        ++slotsGiven;
        return slot.data();
    }
    bool FSendSlot() override {
        ++sends;
        return sendOk;
    }
};

// Installs a channel for one scope and puts the previous one back.
class ChannelScope {
public:
    explicit ChannelScope(ErrorChannelPort* channel) : previous_(ErrorChannel) {
        ErrorChannel = channel;
    }
    ~ChannelScope() { ErrorChannel = previous_; }
    ChannelScope(const ChannelScope&) = delete;
    ChannelScope& operator=(const ChannelScope&) = delete;

private:
    ErrorChannelPort* previous_;
};

} // namespace tavimo::test
