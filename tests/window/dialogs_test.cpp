// SPDX-License-Identifier: GPL-3.0-or-later
// The program's Qt message boxes: caption, text and buttons, answered from a
// timer so that no test waits on a modal box.

#include "window_fixture.h"

#include "platform/forms/data_files.h"
#include "platform/forms/qt_dialogs.h"
#include "platform/os/application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QMessageBox>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace tavimo::test {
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
    int width = 0;
    OnNextBox([&](QMessageBox& box) {
        caption = box.windowTitle();
        buttons = box.buttons().size();
        width = box.width();
    });
    Dialogs().ShowMessage("Bye Bye");
    EXPECT_EQ(caption, QStringLiteral("Tavimo for Windows 3.x or Win 95"));
    EXPECT_EQ(buttons, 1);
    // The title bar holds the caption beside the window icon and the close
    // box: a short message still makes a box wide enough for all three.
    const QFontMetrics metrics(QApplication::font());
    EXPECT_GE(width, metrics.horizontalAdvance(caption) + 4 * metrics.height());
}

TEST(QtDialogsTest, TheHelpFileNamesThePromptsButtonsAsTheyAreShown) {
    QtDialogs dialogs;
    QStringList shown;
    OnNextBox([&](QMessageBox& box) {
        for (QAbstractButton* button : box.buttons()) {
            shown << button->text().remove(QLatin1Char('&'));
        }
    });
    (void)Dialogs().ConfirmYesNoCancel("Enregistrer les modifications ?");
    ASSERT_EQ(shown.size(), 3);
    QFile file(QString::fromStdString(FindDataFile("help/Zelmar.hlp")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString help = QString::fromUtf8(file.readAll());
    for (const QString& button : shown) {
        EXPECT_TRUE(help.contains(QStringLiteral("<b>%1</b>").arg(button))) << button.toStdString();
    }
    for (const char* other : {"<b>Ja</b>", "<b>Nein</b>", "<b>Abbrechen</b>"}) {
        EXPECT_FALSE(help.contains(QString::fromUtf8(other))) << other;
    }
}

} // namespace
} // namespace tavimo::test
