#include "scale_child.h"

#include "converter/main/euro.h"
#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"
#include "platform/core/application.h"
#include "support/scripted_dialogs.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPixmap>
#include <QTest>
#include <QTextStream>

namespace tavimo::testing {

int RunScaleChild(const char* folder) {
    ScriptedDialogs dialogs;
    DecimalChar = ',';
    SetConversionDefaults();
    App().Title = "Tavimo for Windows 3.x or Win 95";
    TEuro euro;
    euro.form().show();
    euro.form().activateWindow();
    if (!QTest::qWaitForWindowActive(&euro.form())) {
        return 3;
    }
    QCoreApplication::processEvents();

    const QDir out(QString::fromLocal8Bit(folder));
    const QPixmap grab = euro.form().grab();
    if (!grab.save(out.filePath(QStringLiteral("window.png")))) {
        return 4;
    }
    QFile file(out.filePath(QStringLiteral("geometry.txt")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) {
        return 5;
    }
    QTextStream text(&file);
    const QRect window = euro.form().rect();
    text << "Euro 0 0 " << window.width() << ' ' << window.height() << " 1\n";
    for (QWidget* w : euro.form().findChildren<QWidget*>()) {
        if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) {
            continue;
        }
        const QRect g = w->geometry();
        // A label's text fits when the label is as wide as its text needs
        // and lies inside the window.
        bool fits = window.contains(g);
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && label->pixmap().isNull()) {
            fits = fits && label->width() >= label->sizeHint().width();
        }
        text << w->objectName() << ' ' << g.x() << ' ' << g.y() << ' ' << g.width() << ' '
             << g.height() << ' ' << (fits ? 1 : 0) << '\n';
    }
    text << "dpr " << grab.devicePixelRatio() << '\n';
    return dialogs.shown.empty() ? 0 : 6;
}

} // namespace tavimo::testing
