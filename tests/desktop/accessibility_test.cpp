// SPDX-License-Identifier: GPL-3.0-or-later
// A screen reader's view of the window: every control names itself and says
// what it is for, the Tab key walks the controls in the window's order, and a
// converted amount is what the field that shows it reads out.

#include "window_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSet>

#include <iterator>

namespace tavimo::test {
namespace {

// The 21 controls of the window.
const char* const kControls[] = {
    "LbDevise",         "Euros",        "ImgSigle",    "SpinEdArrondi", "LbArrondi", "LbDEVTX",
    "Bevel1",           "ComboDevise",  "CHXDev",      "BtnApply",      "PanelInfo", "BbtnHelp",
    "LbSiteConnection", "EdTaux",       "EdFrancs",    "EdEuros",       "LbDevDev",  "LbDevdest",
    "EdDevDest",        "lbCHXDevdest", "ComboDevDest"};

// The controls that take the focus, in the window's tab order.
const char* const kTabOrder[] = {"SpinEdArrondi", "ComboDevise", "BbtnHelp",
                                 "BtnApply",      "EdTaux",      "EdFrancs",
                                 "EdEuros",       "EdDevDest",   "ComboDevDest"};

class AccessibilityTest : public WindowTest {
protected:
    QWidget* Control(const char* name) {
        auto* control = euro->form().findChild<QWidget*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }

    // The control of the window that holds the focus: the focus widget
    // itself, or the control it is part of (a list's text field, for one).
    QString FocusedControl() {
        for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
            for (const char* name : kControls) {
                if (w->objectName() == QLatin1String(name)) {
                    return w->objectName();
                }
            }
        }
        return QStringLiteral("<none>");
    }
};

TEST_F(AccessibilityTest, EveryControlHasANameAndADescription) {
    QSet<QString> names;
    for (const char* name : kControls) {
        SCOPED_TRACE(name);
        QWidget* control = Control(name);
        ASSERT_NE(control, nullptr);
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(control);
        ASSERT_NE(iface, nullptr);
        const QString accessibleName = iface->text(QAccessible::Name).trimmed();
        const QString description = iface->text(QAccessible::Description).trimmed();
        EXPECT_FALSE(accessibleName.isEmpty());
        EXPECT_FALSE(description.isEmpty());
        // Names are for people, not the program's identifiers.
        EXPECT_NE(accessibleName, control->objectName());
        names.insert(accessibleName);
    }
    // A screen reader tells the focusable controls apart by their names.
    QSet<QString> focusable;
    for (const char* name : kTabOrder) {
        focusable.insert(
            QAccessible::queryAccessibleInterface(Control(name))->text(QAccessible::Name));
    }
    EXPECT_EQ(focusable.size(), static_cast<qsizetype>(std::size(kTabOrder)));
}

TEST_F(AccessibilityTest, TabWalksTheControlsInTheWindowsOrder) {
    Control("SpinEdArrondi")->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    QStringList walked{FocusedControl()};
    for (std::size_t i = 0; i < std::size(kTabOrder); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        walked << FocusedControl();
    }
    QStringList expected;
    for (const char* name : kTabOrder) {
        expected << QString::fromLatin1(name);
    }
    expected << QString::fromLatin1(kTabOrder[0]); // and round again
    EXPECT_EQ(walked, expected);
    EXPECT_TRUE(dialogs.shown.empty()) << "Tab must not reach the keystroke filter";
}

// A screen reader reads a field through its accessible interface and is told
// of a change by the platform's bridge, which Qt feeds from every new text of
// a line edit (the offscreen platform has no bridge, so the test reads what
// the bridge would read): the converted amounts are there as the fields'
// values, in fields that say they are read as text.
TEST_F(AccessibilityTest, AConvertedAmountIsWhatTheFieldsReadOut) {
    QAccessibleInterface* euros = QAccessible::queryAccessibleInterface(Control("EdEuros"));
    QAccessibleInterface* dest = QAccessible::queryAccessibleInterface(Control("EdDevDest"));
    ASSERT_NE(euros, nullptr);
    ASSERT_NE(dest, nullptr);
    EXPECT_EQ(euros->role(), QAccessible::EditableText);
    EXPECT_EQ(dest->role(), QAccessible::EditableText);
    EXPECT_TRUE(dest->state().readOnly);
    EXPECT_EQ(euros->text(QAccessible::Value), QString());

    Pick(ui().ComboDevDest, 0); // Francs FRANCAIS; decimals 3
    auto* francs = static_cast<QLineEdit*>(Control("EdFrancs"));
    francs->setFocus();
    Type(francs, "100");
    EXPECT_EQ(euros->text(QAccessible::Value), QStringLiteral("51,129"));
    EXPECT_EQ(dest->text(QAccessible::Value), QStringLiteral("335,385"));

    Type(francs, "0");
    EXPECT_EQ(euros->text(QAccessible::Value), QStringLiteral("511,292"));
    EXPECT_EQ(dest->text(QAccessible::Value), QStringLiteral("3353,855"));
}

} // namespace
} // namespace tavimo::test
