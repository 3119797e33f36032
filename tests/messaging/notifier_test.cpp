// SPDX-License-Identifier: GPL-3.0-or-later
// The Qt event loop hands thread messages to the application's hook.

#include "support/child_process.h"
#include "tests/messaging/notifier_loop.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <vector>

namespace tavimo {
namespace {

using ThreadMessageNotifier = test::NotifierLoop;

TEST_F(ThreadMessageNotifier, EventLoopDispatchesPostsFromAnotherProcess) {
    EXPECT_EQ(ApplicationThreadId(), GetCurrentThreadId());
    std::vector<TMsg> received;
    SetOnMessage([&](TMsg& msg, bool& handled) {
        received.push_back(msg);
        handled = true;
        if (received.size() == 3) {
            QCoreApplication::quit();
        }
    });
    const ThreadId me = GetCurrentThreadId();
    const pid_t child = test::StartChild([me] {
        bool ok = true;
        for (std::uint32_t i = 0; i < 3; ++i) {
            ok = PostThreadMessageA(me, 1134, i, 2) && ok;
        }
        return ok ? 0 : 1;
    });
    QTimer::singleShot(10000, &app_, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(test::WaitChild(child), 0);
    ASSERT_EQ(received.size(), 3u);
    for (std::uint32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(received[i].Message, 1134u);
        EXPECT_EQ(received[i].WParam, i);
        EXPECT_EQ(received[i].LParam, 2u);
    }
    SetOnMessage(nullptr);
}

} // namespace
} // namespace tavimo
