// SPDX-License-Identifier: GPL-3.0-or-later
// A flood of thread messages from another process of the same user must not
// freeze the event loop that watches the queue: the loop keeps turning, and its
// other events (here a timer) keep running while the flood lasts.

#include "support/child_process.h"
#include "tests/messaging/notifier_loop.h"

#include <QCoreApplication>
#include <QTimer>
#include <chrono>
#include <csignal>
#include <gtest/gtest.h>

namespace tavimo {
namespace {

using Clock = std::chrono::steady_clock;

// Work per message that costs more than a post does, as a hook that prints
// each record does, so that the poster stays ahead of the reader.
void BusyFor(std::chrono::microseconds span) {
    const auto end = Clock::now() + span;
    while (Clock::now() < end) {
    }
}

using ThreadMessageNotifier = test::NotifierLoop;

TEST_F(ThreadMessageNotifier, FloodOfPostsLeavesTheEventLoopTurning) {
    long handled = 0;
    SetOnMessage([&handled](TMsg&, bool& done) {
        BusyFor(std::chrono::microseconds(20));
        ++handled;
        done = true;
    });

    const ThreadId me = GetCurrentThreadId();
    // steady_clock is the system-wide monotonic clock, the same in the child.
    const auto floodStart = Clock::now() + std::chrono::milliseconds(300);
    const auto floodEnd = floodStart + std::chrono::seconds(2);
    const pid_t flooder = test::StartChild([me, floodEnd] {
        long posted = 0;
        for (std::uint32_t i = 0; Clock::now() < floodEnd; ++i) {
            posted += PostThreadMessageA(me, 1, i, 0) ? 1 : 0; // a full queue refuses
        }
        return posted > 0 ? 0 : 1;
    });

    int ticksDuringFlood = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const auto now = Clock::now();
        if (now >= floodStart && now < floodEnd) {
            ++ticksDuringFlood;
        }
        if (now >= floodEnd + std::chrono::milliseconds(200)) {
            QCoreApplication::quit();
        }
    });
    ticker.start(20);
    QTimer::singleShot(30000, &app_, [] { QCoreApplication::exit(1); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    kill(flooder, SIGKILL);
    test::WaitChild(flooder);

    EXPECT_GT(handled, 0);
    // About 100 turns of the 20 ms timer fit into the flood; a loop stuck in
    // the queue sees none of them.
    EXPECT_GE(ticksDuringFlood, 10) << handled << " messages handled";
}

} // namespace
} // namespace tavimo
