// SPDX-License-Identifier: GPL-3.0-or-later
#include "program/after_first_frame.h"

#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <utility>

namespace tavimo {
namespace {

// Watches the window for its first paint; runs the work once, whichever of
// the paint and the time limit comes first, then goes away.
class FirstFrameTrigger : public QObject {
public:
    FirstFrameTrigger(QWidget& window, std::function<void()> work, int latestMs)
        : QObject(&window), work_(std::move(work)) {
        window.installEventFilter(this);
        QTimer::singleShot(latestMs, this, [this] { Run(); });
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // The paint is flushed to the display when the paint event is
            // done; the work runs after that.
            QTimer::singleShot(0, this, [this] { Run(); });
        }
        return false;
    }

private:
    void Run() {
        if (!work_) {
            return;
        }
        parent()->removeEventFilter(this);
        const std::function<void()> work = std::move(work_);
        work_ = nullptr;
        deleteLater();
        work();
    }

    std::function<void()> work_;
};

} // namespace

void AfterFirstFrame(QWidget& window, std::function<void()> work, int latestMs) {
    new FirstFrameTrigger(window, std::move(work), latestMs);
}

} // namespace tavimo
