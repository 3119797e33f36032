#include "program/startup_timing.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLoggingCategory>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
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

// A point reached before the application exists is held and logged with the
// first point after it: asking for the logging category that early would read
// the logging rules an extra time, which costs more than a millisecond of the
// start-up it measures.
struct HeldPoint {
    const char* step;
    double monotonic;
    double cpu;
};

std::array<HeldPoint, 4> g_held{};
std::size_t g_heldCount = 0;

void LogPoint(const char* step, double monotonic, double cpu) {
    static const double origin = monotonic;
    qCDebug(lcStartup, "%.3f ms (+%.3f ms, cpu %.3f ms) %s", monotonic, monotonic - origin, cpu,
            step);
}

} // namespace

void StartupPoint(const char* step) {
    // On a busy machine the process's processor time shows the work better
    // than the wall time.
    const double monotonic = ClockMs(CLOCK_MONOTONIC);
    const double cpu = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
    if (QCoreApplication::instance() == nullptr) {
        if (g_heldCount < g_held.size()) {
            g_held[g_heldCount++] = {step, monotonic, cpu};
        }
        return;
    }
    if (!lcStartup().isDebugEnabled()) {
        g_heldCount = 0;
        return;
    }
    for (std::size_t i = 0; i < g_heldCount; ++i) {
        LogPoint(g_held[i].step, g_held[i].monotonic, g_held[i].cpu);
    }
    g_heldCount = 0;
    LogPoint(step, monotonic, cpu);
}

void WatchFirstFrame(QWidget& window) {
    if (!lcStartup().isDebugEnabled()) {
        return;
    }
    window.installEventFilter(new FirstFrameWatcher(&window));
    QTimer::singleShot(0, &window, [] { StartupPoint("first turn of the event loop"); });
}

} // namespace tavimo
