// SPDX-License-Identifier: GPL-3.0-or-later
// The window from the keyboard alone: the key that closes a message box
// does not bring the box back, and F1 opens the help.

#include "window_fixture.h"

#include "platform/forms/help.h"
#include "platform/forms/qt_dialogs.h"

#include <QMessageBox>
#include <QTimer>

namespace tavimo::test {
namespace {

struct ClosingKey {
    const char* name;
    Qt::Key key;
};

void PrintTo(const ClosingKey& k, std::ostream* os) {
    *os << k.name;
}

class ClosingKeyTest : public WindowTest, public ::testing::WithParamInterface<ClosingKey> {};

// The error box of a text the parser refuses comes up in the field's key
// release. The user closes it with the key's press; its release reaches the
// field once the box is gone, and is no release of the field's own.
TEST_P(ClosingKeyTest, TheKeyThatClosesTheErrorBoxDoesNotBringItBack) {
    QtDialogs boxes; // the real Qt boxes, closed from the keyboard below
    std::vector<QString> texts;
    const Qt::Key key = GetParam().key;
    // Every box that comes up is closed by the key's press, as a user does;
    // the release then goes where the focus is back: the amount field. The
    // watcher is the test's own and stops with it: it looks at what this test
    // keeps on its stack, so it must never fire in a later test.
    QTimer boxWatcher;
    boxWatcher.setInterval(10);
    QObject::connect(&boxWatcher, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return; // none yet, or none came back
        }
        texts.push_back(box->text());
        QTest::keyPress(box, key);
        ASSERT_FALSE(box->isVisible()) << "the key's press closes the box";
        if (texts.size() >= 3) {
            boxWatcher.stop();
        }
    });
    ui().EdFrancs->setFocus();
    Type(ui().EdFrancs, "100,5");
    boxWatcher.start();
    Type(ui().EdFrancs, ",");
    ASSERT_EQ(texts.size(), 1U);
    EXPECT_EQ(texts.front(), QStringLiteral("'100,5,' is not a valid floating point value."));
    QTest::keyRelease(ui().EdFrancs, key);
    QTest::qWait(50);
    EXPECT_EQ(texts.size(), 1U) << "the box came back";
    EXPECT_EQ(ui().EdFrancs->text(), "100,5,");

    // Typing goes on as before: each key converts on its own release.
    QTest::keyClick(ui().EdFrancs, Qt::Key_Backspace);
    EXPECT_EQ(ui().EdEuros->text(), "51,38");
    EXPECT_EQ(texts.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Keys, ClosingKeyTest,
                         ::testing::Values(ClosingKey{"Enter", Qt::Key_Return},
                                           ClosingKey{"Escape", Qt::Key_Escape}),
                         [](const ::testing::TestParamInfo<ClosingKey>& k) {
                             return std::string(k.param.name);
                         });

TEST_F(WindowTest, AReleaseWithoutItsPressInTheFieldConvertsNothing) {
    ui().EdFrancs->setText("100");
    // A key held while the focus comes in by a click is released here.
    ui().EdTaux->setFocus();
    QTest::keyPress(ui().EdTaux, Qt::Key_Right);
    ui().EdFrancs->setFocus(Qt::MouseFocusReason);
    QTest::keyRelease(ui().EdFrancs, Qt::Key_Right);
    EXPECT_EQ(ui().EdEuros->text(), "");
    // Its next press and release are the field's own.
    QTest::keyClick(ui().EdFrancs, Qt::Key_Right);
    EXPECT_EQ(ui().EdEuros->text(), "51,13");
}

TEST_F(WindowTest, F1OpensTheHelpAsTheHelpButtonDoes) {
    ui().EdFrancs->setFocus();
    Type(ui().EdFrancs, "12");
    QTest::keyClick(ui().EdFrancs, Qt::Key_F1);
    EXPECT_EQ(App().HelpFile, "Zelmar.hlp");
    QWidget* viewer = HelpWindow(&euro->form());
    ASSERT_NE(viewer, nullptr);
    EXPECT_TRUE(viewer->isVisible());
    EXPECT_EQ(ui().EdFrancs->text(), "12") << "F1 types nothing";
    EXPECT_TRUE(dialogs.shown.empty());
}

} // namespace
} // namespace tavimo::test
