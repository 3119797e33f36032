// The program's Qt message boxes: caption, text and buttons, answered from a
// timer so that no test waits on a modal box.

#include "window_fixture.h"

#include "platform/core/application.h"
#include "platform/forms/qt_dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavimo::testing {
namespace {

// A desktop whose dialogs put "Cancel" before the answers (GNOME's layout).
class CancelFirstDesktop : public QProxyStyle {
public:
    CancelFirstDesktop() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout) {
            return QDialogButtonBox::GnomeLayout;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

// Runs `inspect` on the next message box once it is up, then presses its
// escape button (Escape).
void OnNextBox(const std::function<void(QMessageBox&)>& inspect) {
    QTimer::singleShot(0, [inspect] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        inspect(*box);
        if (QAbstractButton* escape = box->escapeButton()) {
            escape->click();
        } else {
            box->reject();
        }
    });
}

TEST(QtDialogsTest, ConfirmationShowsYesNoCancelInThatOrderUnderEveryDesktop) {
    QApplication::setStyle(new CancelFirstDesktop);
    App().Title = "Tavimo for Windows 3.x or Win 95";
    QtDialogs dialogs;
    std::vector<QString> order;
    QString caption;
    QString text;
    QString defaultButton;
    OnNextBox([&](QMessageBox& box) {
        caption = box.windowTitle();
        text = box.text();
        defaultButton = box.defaultButton() ? box.defaultButton()->text() : QString();
        const QList<QAbstractButton*> shown = box.buttons();
        std::vector<QAbstractButton*> buttons(shown.begin(), shown.end());
        std::sort(buttons.begin(), buttons.end(), [&box](QAbstractButton* a, QAbstractButton* b) {
            return a->mapTo(&box, QPoint()).x() < b->mapTo(&box, QPoint()).x();
        });
        for (QAbstractButton* button : buttons) {
            order.push_back(button->text());
        }
    });
    const ConfirmAnswer answer = Dialogs().ConfirmYesNoCancel("Enregistrer les modifications ?");
    QApplication::setStyle(QStringLiteral("Fusion"));
    EXPECT_EQ(answer, ConfirmAnswer::Cancel) << "Escape counts as Cancel";
    EXPECT_EQ(caption, QStringLiteral("Confirm"));
    EXPECT_EQ(text, QStringLiteral("Enregistrer les modifications ?"));
    EXPECT_EQ(defaultButton, QStringLiteral("&Yes"));
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("&Yes"), QStringLiteral("&No"),
                                           QStringLiteral("Cancel")}));
}

TEST(QtDialogsTest, PlainMessageHasTheTitleAsCaptionAndOneOkButton) {
    App().Title = "Tavimo for Windows 3.x or Win 95";
    QtDialogs dialogs;
    QString caption;
    qsizetype buttons = 0;
    OnNextBox([&](QMessageBox& box) {
        caption = box.windowTitle();
        buttons = box.buttons().size();
    });
    Dialogs().ShowMessage("Bye Bye");
    EXPECT_EQ(caption, QStringLiteral("Tavimo for Windows 3.x or Win 95"));
    EXPECT_EQ(buttons, 1);
}

} // namespace
} // namespace tavimo::testing
