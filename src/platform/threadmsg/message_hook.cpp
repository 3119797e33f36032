// SPDX-License-Identifier: GPL-3.0-or-later
// The application's message hook: who installed it, and the dispatch of each
// message taken from the queue to it.
#include "platform/threadmsg/thread_messages.h"

namespace tavimo {
namespace {

MessageEvent g_hook;
const void* g_hookOwner = nullptr;

} // namespace

void SetOnMessage(MessageEvent hook, const void* owner) {
    g_hook = std::move(hook);
    g_hookOwner = g_hook ? owner : nullptr;
}

const void* OnMessageOwner() {
    return g_hookOwner;
}

bool HasOnMessage() {
    return static_cast<bool>(g_hook);
}

bool DispatchThreadMessage(TMsg& msg) {
    bool handled = false;
    if (g_hook) {
        // A copy: the hook may install another one while it runs.
        const MessageEvent hook = g_hook;
        hook(msg, handled);
    }
    return handled;
}

} // namespace tavimo
