// A screen reader's view of the window: every control names itself and says
// what it is for, the Tab key walks the controls in the window's order, and a
// converted amount is announced by the field that shows it.

#include "window_fixture.h"

#include <QAccessible>
#include <QLineEdit>
#include <QSet>

#include <string>
#include <vector>

namespace tavimo::testing {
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

// What an assistive technology is told, recorded by an update handler.
struct Announcement {
    QObject* object;
    QAccessible::Event type;
};
std::vector<Announcement> g_announced;

void Record(QAccessibleEvent* event) {
    g_announced.push_back({event->object(), event->type()});
}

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

TEST_F(AccessibilityTest, AConvertedAmountIsAnnouncedByItsField) {
    QAccessible::setActive(true);
    g_announced.clear();
    const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(Record);

    auto* francs = static_cast<QLineEdit*>(Control("EdFrancs"));
    auto* euros = static_cast<QLineEdit*>(Control("EdEuros"));
    francs->setFocus();
    Type(francs, "100");

    QAccessible::installUpdateHandler(previous);
    QAccessible::setActive(false);

    bool announced = false;
    for (const Announcement& a : g_announced) {
        announced = announced || (a.object == euros && a.type == QAccessible::TextUpdated);
    }
    EXPECT_TRUE(announced) << "no text update of EdEuros reached the assistive technology";
    // What the screen reader reads out is the field's new value.
    EXPECT_EQ(QAccessible::queryAccessibleInterface(euros)->text(QAccessible::Value),
              QStringLiteral("51,13"));
}

} // namespace
} // namespace tavimo::testing
