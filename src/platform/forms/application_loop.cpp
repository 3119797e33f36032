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
    const QString name = QStringLiteral("tavimoLocaleWatcher");
    if (qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly) == nullptr) {
        auto* watcher = new LocaleWatcher(qApp);
        watcher->setObjectName(name);
        qApp->installEventFilter(watcher);
    }
}

int RunMessageLoop() { return QApplication::exec(); }

} // namespace tavimo
