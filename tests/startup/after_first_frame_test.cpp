// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/after_first_frame.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts the paints of the widget it watches.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            ++paints;
        }
        return false;
    }
};

TEST(AfterFirstFrame, RunsOnceAfterTheFirstPaint) {
    QWidget window;
    window.resize(120, 80);
    PaintCounter counter(window);
    int runs = 0;
    int paintsBeforeRun = -1;
    tavimo::AfterFirstFrame(window, [&] {
        ++runs;
        paintsBeforeRun = counter.paints;
    });
    window.show();
    EXPECT_EQ(runs, 0); // nothing before the event loop has painted
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
    EXPECT_GE(paintsBeforeRun, 1);
    window.repaint();
    QTest::qWait(50);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, RunsAtTheTimeLimitWhenNeverPainted) {
    QWidget window; // never shown
    int runs = 0;
    QElapsedTimer timer;
    timer.start();
    tavimo::AfterFirstFrame(
        window, [&] { ++runs; }, 100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs == 1; }, 5000));
    EXPECT_GE(timer.elapsed(), 100);
    QTest::qWait(150);
    EXPECT_EQ(runs, 1);
}

TEST(AfterFirstFrame, NothingRunsOnceTheWindowIsGone) {
    auto window = std::make_unique<QWidget>();
    int runs = 0;
    tavimo::AfterFirstFrame(
        *window, [&] { ++runs; }, 50);
    window.reset();
    QTest::qWait(150);
    EXPECT_EQ(runs, 0);
}

} // namespace
