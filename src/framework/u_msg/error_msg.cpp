// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_msg/error_msg.h"

#include "framework/u_error/u_error.h"
#include "platform/os/message_box.h"

namespace tavimo {

TCErrorMsg* ErrorChannelMsg = nullptr;
bool MsgHookEnabled = false;

TCErrorMsg::TCErrorMsg(TComponent* owner) : TCGestMsg(owner) {}

UWord TCErrorMsg::FItemSize() {
    return sizeof(TErrorRec);
}

std::uint8_t TCErrorMsg::FChannelId() {
    return 2;
}

std::byte* TCErrorMsg::FGetErrorSlot() {
    // ReportError copies a whole record into the place given. A receiver whose
    // items are smaller than a record (another program's buffer, laid out
    // wrongly) gets none: the record goes to the log file instead of over the
    // end of the item. For the sender there is simply no room for it in that
    // buffer, and the user hears so, as for a full buffer.
    if (Linked && Buffer_.ItemSize < sizeof(TErrorRec)) {
        Dialogs().ShowMessage(MsgBufferFull);
        return nullptr;
    }
    return FGetSendSlot();
}

void PInstallMsgHook() {
    if (!MsgHookEnabled || ErrorChannelMsg == nullptr) {
        return;
    }
    TCErrorMsg* channel = ErrorChannelMsg;
    SetOnMessage(
        [channel](TMsg& message, bool& handled) { channel->PAppMessage(message, handled); },
        channel);
}

void InitErrorChannel() {
    MsgHookEnabled = false;
    ErrorChannelMsg = new TCErrorMsg(nullptr);
    ErrorChannel = &ErrorChannelMsg->Port();
    ErrorChannelMsg->POpen(ChannelTrace, ChannelTraceAll, LogToFile, 0, 100, "U_ERROR");
}

} // namespace tavimo
