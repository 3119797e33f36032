// SPDX-License-Identifier: GPL-3.0-or-later
// The application's message hook: who installed it, and the dispatch of each
// message taken from the queue to it.
#include "platform/threadmsg/thread_messages.h"

#include <memory>

namespace tavimo {
namespace {

// Shared, so that a dispatch holds the hook it runs without copying it (its
// captures, a receiver's item buffer among them, would be copied for every
// message): a hook may install another one while it runs, and must not be
// destroyed under itself then. It goes when the last dispatch running it
// returns.
std::shared_ptr<const MessageEvent> g_hook;
const void* g_hookOwner = nullptr;

} // namespace

void SetOnMessage(MessageEvent hook, const void* owner) {
    g_hook = hook ? std::make_shared<const MessageEvent>(std::move(hook)) : nullptr;
    g_hookOwner = g_hook ? owner : nullptr;
}

const void* OnMessageOwner() {
    return g_hookOwner;
}

bool HasOnMessage() {
    return g_hook != nullptr;
}

bool DispatchThreadMessage(TMsg& msg) {
    bool handled = false;
    if (const std::shared_ptr<const MessageEvent> hook = g_hook) {
        (*hook)(msg, handled);
    }
    return handled;
}

} // namespace tavimo
