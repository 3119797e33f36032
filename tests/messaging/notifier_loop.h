// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A Qt event loop that watches this thread's queue, as the program's does: the
// fixture of the notifier tests. The hook is removed after each test.

#include "platform/threadmsg/qt/thread_message_notifier.h"
#include "platform/threadmsg/thread_messages.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace tavimo::test {

class NotifierLoop : public ::testing::Test {
protected:
    void TearDown() override { SetOnMessage(nullptr); }

    int argc_ = 1;
    char name_[14] = "notifier_test";
    char* argv_[2] = {name_, nullptr};
    QCoreApplication app_{argc_, argv_};
    ThreadMessageNotifier notifier_;
};

} // namespace tavimo::test
