// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application loop's side of the thread messages in a Qt program: watches
// the application thread's queue and hands each message that arrives to the
// application's message hook (OnMessage), inside Qt's event loop.

#include <QObject>

class QSocketNotifier;

namespace tavimo {

class ThreadMessageNotifier : public QObject {
    Q_OBJECT
public:
    // Opens the calling thread's queue as the application's (the thread that
    // runs the Qt event loop) and starts watching it.
    explicit ThreadMessageNotifier(QObject* parent = nullptr);
    ~ThreadMessageNotifier() override;

private:
    QSocketNotifier* notifier_;
};

} // namespace tavimo
