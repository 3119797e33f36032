// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/startup_timing.h"

#include <QEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <ctime>

namespace tavimo {
namespace {

Q_LOGGING_CATEGORY(lcStartup, "tavimo.startup", QtWarningMsg)

double ClockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Logs the first show, activation and paint of the window it watches.
class FirstFrameWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Show:
            Once(shown_, "window's show event");
            break;
        case QEvent::WindowActivate:
            Once(activated_, "window activated");
            break;
        case QEvent::Paint:
            Once(painted_, "first paint of the window");
            break;
        default:
            break;
        }
        return false;
    }

private:
    static void Once(bool& done, const char* step) {
        if (!done) {
            done = true;
            StartupPoint(step);
        }
    }
    bool shown_ = false;
    bool activated_ = false;
    bool painted_ = false;
};

} // namespace

void StartupPoint(const char* step) {
    if (!lcStartup().isDebugEnabled()) {
        return;
    }
    static const double origin = ClockMs(CLOCK_MONOTONIC);
    const double now = ClockMs(CLOCK_MONOTONIC);
    // On a busy machine the process's processor time shows the work better
    // than the wall time.
    qCDebug(lcStartup, "%.3f ms (+%.3f ms, cpu %.3f ms) %s", now, now - origin,
            ClockMs(CLOCK_PROCESS_CPUTIME_ID), step);
}

void WatchFirstFrame(QWidget& window) {
    if (!lcStartup().isDebugEnabled()) {
        return;
    }
    window.installEventFilter(new FirstFrameWatcher(&window));
    QTimer::singleShot(0, &window, [] { StartupPoint("first turn of the event loop"); });
}

} // namespace tavimo
