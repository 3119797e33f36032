// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The error channel: the message manager made for error records (720-byte
// items, channel id 2). The error unit's start-up creates the one channel and
// opens it as a sender; ReportError hands it the records it routes away from
// the log file, through the ErrorChannelPort that the channel fills in.

#include "framework/u_error/error_channel.h"
#include "framework/u_msg/u_msg.h"

namespace tavimo {

class TCErrorMsg : public TCGestMsg {
public:
    explicit TCErrorMsg(TComponent* owner = nullptr);

    UWord FItemSize() override;         // 720
    std::uint8_t FChannelId() override; // 2

    // FGetSendSlot, except that a linked buffer whose items are smaller than
    // 720 bytes gives nothing (and reserves nothing), after the buffer-full
    // message.
    std::byte* FGetErrorSlot();

    // The channel as ReportError sees it.
    ErrorChannelPort& Port() noexcept { return port_; }

private:
    class Port_ : public ErrorChannelPort {
    public:
        explicit Port_(TCErrorMsg& channel) : channel_(channel) {}
        bool Linked() const override { return channel_.Linked; }
        std::byte* FGetErrorSlot() override { return channel_.FGetErrorSlot(); }
        bool FSendSlot() override { return channel_.FSendSlot(); }

    private:
        TCErrorMsg& channel_;
    };
    Port_ port_{*this};
};

// The error channel as created by the start-up: the TCErrorMsg behind the
// port ErrorChannel (both nullptr before the start-up). Never released.
extern TCErrorMsg* ErrorChannelMsg;

// Lets the error channel take link offers when set; false at start-up and
// never set by this program.
extern bool MsgHookEnabled;

// When MsgHookEnabled is set, makes the error channel's PAppMessage the
// application's message hook, replacing any hook installed before.
void PInstallMsgHook();

// The error unit's start-up of the channel: MsgHookEnabled := false; creates
// the channel with no owner and opens it as a sender with ChannelTrace,
// ChannelTraceAll, LogToFile, count 100 and name prefix "U_ERROR".
void InitErrorChannel();

} // namespace tavimo
