// SPDX-License-Identifier: GPL-3.0-or-later
// The keystroke filter of the three number fields, through real key events.

#include "window_fixture.h"

#include "platform/forms/form_events.h"

#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace tavimo::test {
namespace {

constexpr const char* kRefused = "This caracter is not a NUMBER !!!";

TEST_F(WindowTest, DigitsSeparatorsAndBackspacePassWithoutMessage) {
    struct Case {
        char separator;
        const char* typed;
        const char* shown;
    };
    for (const Case& c : {Case{',', "1.5", "1,5"}, Case{',', ",", ","}, Case{'.', "1,5", "1.5"},
                          Case{'.', "0.25", "0.25"},
                          // Neither "." nor ",": each becomes the other one.
                          Case{';', ".", ","}, Case{';', ",", "."}}) {
        for (QLineEdit* field : {ui().EdFrancs, ui().EdEuros, ui().EdTaux}) {
            SCOPED_TRACE(field->objectName().toStdString() + " " + c.typed);
            DecimalChar = c.separator;
            field->clear();
            Type(field, c.typed);
            EXPECT_EQ(field->text(), c.shown);
        }
    }
    DecimalChar = ',';
    ui().EdFrancs->clear();
    Type(ui().EdFrancs, "0123456789");
    QTest::keyClick(ui().EdFrancs, Qt::Key_Backspace);
    EXPECT_EQ(ui().EdFrancs->text(), "012345678");
    EXPECT_TRUE(dialogs.Messages().empty());
}

TEST_F(WindowTest, SeparatorItselfIsRefusedWhenItIsNeitherPointNorComma) {
    DecimalChar = ';';
    ui().EdTaux->clear();
    Type(ui().EdTaux, ";");
    EXPECT_EQ(ui().EdTaux->text(), "");
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kRefused});
}

struct RefusedKey {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
};

void PrintTo(const RefusedKey& k, std::ostream* os) {
    *os << k.name;
}

class RefusedKeyTest : public WindowTest, public ::testing::WithParamInterface<RefusedKey> {};

TEST_P(RefusedKeyTest, IsRefusedWithTheMessageAndNeverReachesTheField) {
    QGuiApplication::clipboard()->setText("999");
    for (QLineEdit* field : {ui().EdFrancs, ui().EdEuros, ui().EdTaux}) {
        SCOPED_TRACE(field->objectName().toStdString());
        dialogs.shown.clear();
        field->setText("12");
        field->setCursorPosition(2);
        QTest::keyPress(field, GetParam().key, GetParam().modifiers);
        EXPECT_EQ(field->text(), "12");
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kRefused});
        QTest::keyRelease(field, GetParam().key, GetParam().modifiers);
    }
}

INSTANTIATE_TEST_SUITE_P(Characters, RefusedKeyTest,
                         ::testing::Values(RefusedKey{"Minus", Qt::Key_Minus, Qt::NoModifier},
                                           RefusedKey{"Plus", Qt::Key_Plus, Qt::NoModifier},
                                           RefusedKey{"Space", Qt::Key_Space, Qt::NoModifier},
                                           RefusedKey{"LetterA", Qt::Key_A, Qt::NoModifier},
                                           RefusedKey{"CapitalE", Qt::Key_E, Qt::ShiftModifier},
                                           RefusedKey{"LetterE", Qt::Key_E, Qt::NoModifier},
                                           RefusedKey{"Enter", Qt::Key_Return, Qt::NoModifier},
                                           RefusedKey{"Escape", Qt::Key_Escape, Qt::NoModifier},
                                           RefusedKey{"CtrlC", Qt::Key_C, Qt::ControlModifier},
                                           RefusedKey{"CtrlV", Qt::Key_V, Qt::ControlModifier},
                                           RefusedKey{"CtrlX", Qt::Key_X, Qt::ControlModifier},
                                           RefusedKey{"CtrlZ", Qt::Key_Z, Qt::ControlModifier}),
                         [](const ::testing::TestParamInfo<RefusedKey>& key) {
                             return std::string(key.param.name);
                         });

TEST_F(WindowTest, ComposedTextOfAnInputMethodGoesThroughTheFilter) {
    // Dead keys and compose sequences arrive as committed text, not as key
    // presses; each character is filtered all the same.
    for (QLineEdit* field : {ui().EdFrancs, ui().EdEuros, ui().EdTaux}) {
        SCOPED_TRACE(field->objectName().toStdString());
        dialogs.shown.clear();
        field->setText("1");
        field->setCursorPosition(1);
        QInputMethodEvent composed;
        composed.setCommitString(Q("2.\u00e9"));
        QCoreApplication::sendEvent(field, &composed);
        EXPECT_EQ(field->text(), "12,");
        EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kRefused});
    }
    // The currency name takes any text, composed or typed.
    QInputMethodEvent composed;
    composed.setCommitString(Q("\u00e9"));
    ui().ComboDevise->lineEdit()->setText("Caf");
    QCoreApplication::sendEvent(ui().ComboDevise, &composed);
    EXPECT_EQ(ui().ComboDevise->currentText(), Q("Caf\u00e9"));
}

TEST_F(WindowTest, KeysWithoutCharacterWorkAsUsualAndAreNotFiltered) {
    ui().EdFrancs->setText("123");
    ui().EdFrancs->setCursorPosition(3);
    QTest::keyClick(ui().EdFrancs, Qt::Key_Left);
    QTest::keyClick(ui().EdFrancs, Qt::Key_Delete);
    QTest::keyClick(ui().EdFrancs, Qt::Key_Home);
    EXPECT_EQ(ui().EdFrancs->text(), "12");
    EXPECT_EQ(ui().EdFrancs->cursorPosition(), 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTest, AltAndMetaWithACharacterKeyTypeNothing) {
    // Menu and desktop keys: neither filtered nor inserted.
    for (QWidget* control :
         {static_cast<QWidget*>(ui().EdFrancs), static_cast<QWidget*>(ui().EdEuros),
          static_cast<QWidget*>(ui().EdTaux)}) {
        auto* field = static_cast<QLineEdit*>(control);
        SCOPED_TRACE(field->objectName().toStdString());
        field->setText("12");
        field->setCursorPosition(2);
        QTest::keyClick(field, Qt::Key_A, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_5, Qt::AltModifier);
        QTest::keyClick(field, Qt::Key_E, Qt::MetaModifier);
        EXPECT_EQ(field->text(), "12");
    }
    ui().ComboDevise->lineEdit()->setText("Mark");
    QTest::keyClick(ui().ComboDevise, Qt::Key_X, Qt::AltModifier);
    EXPECT_EQ(ui().ComboDevise->currentText(), "Mark");
    EXPECT_EQ(ConversionState.ComboTyped, 0);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTest, KeyTypingSeveralCharactersOrOneOutsideTheCodePageIsFiltered) {
    struct Case {
        const char* typed;
        const char* shown;
        std::size_t refusals;
    };
    for (const Case& c : {Case{"34", "1234", 0}, Case{"3a.", "123,", 1},
                          Case{"\xF0\x9F\x98\x80" /* U+1F600, comes as "?" */, "12", 1}}) {
        SCOPED_TRACE(c.typed);
        dialogs.shown.clear();
        ui().EdFrancs->setText("12");
        ui().EdFrancs->setCursorPosition(2);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, Q(c.typed));
        QCoreApplication::sendEvent(ui().EdFrancs, &press);
        EXPECT_EQ(ui().EdFrancs->text(), c.shown);
        EXPECT_EQ(dialogs.Messages().size(), c.refusals);
    }
}

TEST_F(WindowTest, CtrlBackspaceIsRefusedLikeAnyOtherControlCharacter) {
    ui().EdFrancs->setText("12");
    ui().EdFrancs->setCursorPosition(2);
    QTest::keyClick(ui().EdFrancs, Qt::Key_Backspace, Qt::ControlModifier);
    EXPECT_EQ(ui().EdFrancs->text(), "12");
    EXPECT_EQ(dialogs.Messages(), std::vector<std::string>{kRefused});
}

TEST(KeyPressCharTest, GivesTheCharacterOfTheOriginalCharacterEvent) {
    struct Case {
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* text;
        char expected;
    };
    for (const Case& c : {
             Case{Qt::Key_1, Qt::NoModifier, "1", '1'},
             Case{Qt::Key_Period, Qt::KeypadModifier, ".", '.'},
             Case{Qt::Key_Backspace, Qt::NoModifier, "\b", '\b'},
             Case{Qt::Key_Backspace, Qt::ControlModifier, "\x7f", '\x7f'},
             Case{Qt::Key_Return, Qt::NoModifier, "\r", '\r'},
             Case{Qt::Key_Enter, Qt::KeypadModifier, "\r", '\r'},
             Case{Qt::Key_Escape, Qt::NoModifier, "\x1b", 27},
             Case{Qt::Key_V, Qt::ControlModifier, "\x16", 22},
             Case{Qt::Key_A, Qt::ControlModifier, "a", 1},
             Case{Qt::Key_Adiaeresis, Qt::ShiftModifier, "\xC3\x84", '\xC4'},
             Case{0x20AC, Qt::NoModifier, "\xE2\x82\xAC", '\x80'},
             Case{Qt::Key_unknown, Qt::NoModifier, "\xF0\x9F\x98\x80", '?'},
             Case{Qt::Key_unknown, Qt::NoModifier, "34", 0},
             Case{Qt::Key_Tab, Qt::NoModifier, "\t", 0},
             Case{Qt::Key_Delete, Qt::NoModifier, "\x7f", 0},
             Case{Qt::Key_Left, Qt::NoModifier, "", 0},
             Case{Qt::Key_Shift, Qt::ShiftModifier, "", 0},
             Case{Qt::Key_F4, Qt::AltModifier, "", 0},
             Case{Qt::Key_X, Qt::AltModifier, "x", 0},
         }) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(KeyPressChar(c.key, c.modifiers, QString::fromUtf8(c.text)), c.expected);
    }
}

} // namespace
} // namespace tavimo::test
