#include "platform/forms/application_loop.h"

#include "numtext/decimal_char.h"

#include <QApplication>
#include <QEvent>
#include <QObject>

namespace tavimo {
namespace {

class LocaleWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::LocaleChange) {
            // Text already shown is not rewritten; the next number text uses it.
            LoadNumberSettings();
        }
        return false;
    }
};

} // namespace

void InitApplication() {
    // The window description fixes colours and fonts; one known style keeps
    // the controls looking alike under every desktop.
    QApplication::setStyle(QStringLiteral("Fusion"));
    if (qApp->findChild<LocaleWatcher*>() == nullptr) {
        qApp->installEventFilter(new LocaleWatcher(qApp));
    }
}

int RunMessageLoop() { return QApplication::exec(); }

} // namespace tavimo
