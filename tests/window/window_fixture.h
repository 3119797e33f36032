// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One converter window per test, on Qt's offscreen platform, with scripted
// message boxes: a box the test did not expect is recorded (or, for a
// confirmation, fails the handler) instead of blocking.

#include "converter/main/euro.h"
#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"
#include "platform/os/application.h"
#include "support/scripted_dialogs.h"
#include "ui_euro.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <ostream>

// Readable failure messages for texts of the widgets.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

namespace tavimo::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        DecimalChar = ',';
        SetConversionDefaults();
        ConversionState.Modified = 0;
        ConversionState.ComboTyped = 0;
        CurrencyTable = TCurrencyTable{};
        App().Title = "Tavimo for Windows 3.x or Win 95";
        App().HelpFile.clear();
        euro = std::make_unique<TEuro>();
        Activate();
    }

    void TearDown() override {
        if (euro) {
            euro->form().hide();
            euro.reset();
        }
    }

    // Shows the window and waits until it is the active window, which runs
    // its activation handler.
    void Activate() {
        euro->form().show();
        euro->form().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&euro->form()));
        QCoreApplication::processEvents();
    }

    const Ui::Euro& ui() const { return euro->controls(); }

    // Types text as key clicks (press and release of each key).
    static void Type(QWidget* control, const char* keys) { QTest::keyClicks(control, keys); }

    // Picks item `row` from a combo box's drop-down list as a user does:
    // opens it, moves to the item and presses Enter.
    static void Pick(QComboBox* combo, int row) {
        combo->showPopup();
        QAbstractItemView* view = combo->view();
        view->setCurrentIndex(combo->model()->index(row, 0));
        QTest::keyClick(view, Qt::Key_Return);
        QCoreApplication::processEvents();
    }

    static QString Q(const char* utf8) { return QString::fromUtf8(utf8); }

    std::vector<std::string> Errors() const {
        std::vector<std::string> texts;
        for (const auto& s : dialogs.shown) {
            if (s.kind == ScriptedDialogs::Shown::Kind::Error) {
                texts.push_back(s.text);
            }
        }
        return texts;
    }

    ScriptedDialogs dialogs;
    std::unique_ptr<TEuro> euro;
};

} // namespace tavimo::test
