// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/threadmsg/qt/thread_message_notifier.h"

#include "platform/threadmsg/thread_messages.h"

#include <QSocketNotifier>

namespace tavimo {

ThreadMessageNotifier::ThreadMessageNotifier(QObject* parent)
    : QObject(parent),
      notifier_(new QSocketNotifier(OpenApplicationQueue(), QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, [] { ProcessThreadMessages(); });
}

ThreadMessageNotifier::~ThreadMessageNotifier() = default;

} // namespace tavimo
