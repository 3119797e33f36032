// SPDX-License-Identifier: GPL-3.0-or-later
// Live conversion: key releases in the amount fields, the destination
// amount, clearing, and errors that end a handler.

#include "window_fixture.h"

#include "numtext/number_text.h"
#include "numtext/real48.h"

namespace tavimo::test {
namespace {

struct TypedAmount {
    char separator;
    int decimals;
    bool inEuros; // typed into EdEuros instead of EdFrancs
    const char* typed;
    const char* shownInField; // the typed field's text after the filter
    const char* converted;    // the other field
};

// Readable case names in test reports ("'100' in EdFrancs, 2 decimals, ',' -> 51,13").
void PrintTo(const TypedAmount& c, std::ostream* os) {
    *os << "'" << c.typed << "' in " << (c.inEuros ? "EdEuros" : "EdFrancs") << ", " << c.decimals
        << " decimals, '" << c.separator << "' -> " << c.converted;
}

class AmountTest : public WindowTest, public ::testing::WithParamInterface<TypedAmount> {};

TEST_P(AmountTest, TypingConvertsOnEveryKeyRelease) {
    const TypedAmount& c = GetParam();
    DecimalChar = c.separator;
    ui().SpinEdArrondi->setValue(c.decimals);
    QLineEdit* typedInto = c.inEuros ? ui().EdEuros : ui().EdFrancs;
    QLineEdit* other = c.inEuros ? ui().EdFrancs : ui().EdEuros;
    Type(typedInto, c.typed);
    EXPECT_EQ(typedInto->text(), c.shownInField);
    EXPECT_EQ(other->text(), c.converted);
    EXPECT_EQ(ui().EdDevDest->text(), "      NO SELECTION") << "no destination rate set";
    EXPECT_TRUE(dialogs.shown.empty());
}

// The conversion values themselves are the conversion library's table; these
// rows show the wiring: both fields, the decimals box, the filter's separator.
INSTANTIATE_TEST_SUITE_P(DeutscheMark, AmountTest,
                         ::testing::Values(TypedAmount{',', 2, false, "100", "100", "51,13"},
                                           TypedAmount{',', 0, false, "100", "100", "51"},
                                           TypedAmount{',', 2, false, "1.5", "1,5", "0,77"},
                                           TypedAmount{',', 2, true, "100", "100", "195,58"},
                                           TypedAmount{'.', 2, false, "1,5", "1.5", "0.77"},
                                           TypedAmount{'.', 2, true, "100", "100", "195.58"}));

TEST_F(WindowTest, PickedDestinationIsShownFromBothFields) {
    Type(ui().EdFrancs, "7");
    Pick(ui().ComboDevDest, 0); // "Francs FRANCAIS"
    EXPECT_EQ(ui().SpinEdArrondi->value(), 3);
    EXPECT_EQ(ui().EdFrancs->text(), "");
    Type(ui().EdFrancs, "100");
    EXPECT_EQ(ui().EdEuros->text(), "51,129");
    EXPECT_EQ(ui().EdDevDest->text(), "335,385");
    // From the euro side the destination comes from the typed euro amount.
    QTest::mouseClick(ui().EdEuros, Qt::LeftButton);
    Type(ui().EdEuros, "100");
    EXPECT_EQ(ui().EdFrancs->text(), "195,583");
    EXPECT_EQ(ui().EdDevDest->text(), "655,957");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTest, ChangingTheDecimalsReformatsOnlyOnTheNextKeyRelease) {
    Type(ui().EdFrancs, "100");
    ui().SpinEdArrondi->setValue(4);
    EXPECT_EQ(ui().EdEuros->text(), "51,13");
    QTest::keyClick(ui().EdFrancs, Qt::Key_Right);
    EXPECT_EQ(ui().EdEuros->text(), "51,1292");
}

TEST_F(WindowTest, DecimalsBoxWithoutTextGivesNoDecimals) {
    ui().SpinEdArrondi->setValue(5);
    ui().SpinEdArrondi->findChild<QLineEdit*>()->clear();
    ASSERT_EQ(ui().SpinEdArrondi->cleanText(), "");
    Type(ui().EdFrancs, "100");
    EXPECT_EQ(ui().EdEuros->text(), "51");
}

TEST_F(WindowTest, EveryReleasedKeyConvertsAgainShiftAndTabIncluded) {
    ui().EdFrancs->setText("100");
    QTest::keyPress(ui().EdFrancs, Qt::Key_Shift);
    EXPECT_EQ(ui().EdEuros->text(), "");
    QTest::keyRelease(ui().EdFrancs, Qt::Key_Shift);
    EXPECT_EQ(ui().EdEuros->text(), "51,13");

    // The press of Tab (or Shift+Tab) that moves the focus into EdFrancs is
    // its press: the release arrives there and converts. Shift+Tab comes as
    // Backtab, and as Tab when Shift is let go first.
    struct TabCase {
        const char* what;
        QLineEdit* from;
        Qt::Key press;
        Qt::KeyboardModifiers pressModifiers;
        Qt::Key release;
        Qt::KeyboardModifiers releaseModifiers;
    };
    const TabCase cases[] = {
        {"Tab from the rate field", ui().EdTaux, Qt::Key_Tab, Qt::NoModifier, Qt::Key_Tab,
         Qt::NoModifier},
        {"Shift+Tab from the euro field", ui().EdEuros, Qt::Key_Backtab, Qt::ShiftModifier,
         Qt::Key_Backtab, Qt::ShiftModifier},
        {"Shift+Tab, Shift let go first", ui().EdEuros, Qt::Key_Backtab, Qt::ShiftModifier,
         Qt::Key_Tab, Qt::NoModifier},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.what);
        ui().EdEuros->clear();
        c.from->setFocus();
        QTest::keyPress(c.from, c.press, c.pressModifiers);
        ASSERT_EQ(QApplication::focusWidget(), ui().EdFrancs);
        QTest::keyRelease(ui().EdFrancs, c.release, c.releaseModifiers);
        EXPECT_EQ(ui().EdEuros->text(), "51,13");
    }
}

TEST_F(WindowTest, EmptyingAnAmountFieldEmptiesAllThree) {
    Type(ui().EdFrancs, "12");
    for (int i = 0; i < 2; ++i) {
        QTest::keyClick(ui().EdFrancs, Qt::Key_Backspace);
    }
    EXPECT_EQ(ui().EdFrancs->text(), "");
    EXPECT_EQ(ui().EdEuros->text(), "");
    EXPECT_EQ(ui().EdDevDest->text(), "");

    // The euro side does the same (our choice for an empty EdEuros).
    ui().EdDevDest->setText("kept?");
    Type(ui().EdEuros, "5");
    EXPECT_EQ(ui().EdFrancs->text(), "9,78");
    QTest::keyClick(ui().EdEuros, Qt::Key_Backspace);
    EXPECT_EQ(ui().EdFrancs->text(), "");
    EXPECT_EQ(ui().EdDevDest->text(), "");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(WindowTest, ClickIntoAnAmountFieldEmptiesAllThree) {
    for (QLineEdit* field : {ui().EdEuros, ui().EdFrancs}) {
        SCOPED_TRACE(field->objectName().toStdString());
        ui().EdFrancs->setText("1");
        ui().EdEuros->setText("2");
        ui().EdDevDest->setText("      NO SELECTION");
        QTest::mouseClick(field, Qt::LeftButton);
        EXPECT_EQ(ui().EdFrancs->text(), "");
        EXPECT_EQ(ui().EdEuros->text(), "");
        EXPECT_EQ(ui().EdDevDest->text(), "");
    }
}

TEST_F(WindowTest, TextTheParserRefusesShowsTheErrorAndKeepsTheFields) {
    Type(ui().EdFrancs, "1,2");
    ASSERT_EQ(ui().EdEuros->text(), "0,61");
    Type(ui().EdFrancs, ","); // a second separator passes the filter
    EXPECT_EQ(ui().EdFrancs->text(), "1,2,");
    EXPECT_EQ(ui().EdEuros->text(), "0,61");
    EXPECT_EQ(Errors(), std::vector<std::string>{"'1,2,' is not a valid floating point value."});
    // The program goes on.
    QTest::keyClick(ui().EdFrancs, Qt::Key_Backspace);
    EXPECT_EQ(ui().EdEuros->text(), "0,61");
    EXPECT_EQ(Errors().size(), 1U);
}

TEST_F(WindowTest, ZeroRateGivesTheDivisionErrorAndKeepsTheFields) {
    ui().EdTaux->setText("0");
    QTest::mouseClick(ui().BtnApply, Qt::LeftButton);
    ASSERT_EQ(dialogs.Messages(), std::vector<std::string>{"Correct Rate format!"});
    ui().EdEuros->setText("old");
    ui().EdDevDest->setText("old too");
    Type(ui().EdFrancs, "5");
    EXPECT_EQ(ui().EdEuros->text(), "old");
    EXPECT_EQ(ui().EdDevDest->text(), "old too");
    EXPECT_EQ(Errors(), std::vector<std::string>{"Floating point division by zero."});
    QTest::keyClick(ui().EdFrancs, Qt::Key_Backspace);
    Type(ui().EdFrancs, "0");
    EXPECT_EQ(Errors().back(), "Invalid floating point operation.");
    // The euro side multiplies and shows zeros.
    QTest::mouseClick(ui().EdEuros, Qt::LeftButton);
    Type(ui().EdEuros, "5");
    EXPECT_EQ(ui().EdFrancs->text(), "0,00");
}

} // namespace
} // namespace tavimo::test
