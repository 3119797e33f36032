// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/application_loop.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QStyle>

#include <utility>

namespace tavimo {
namespace {

class LocaleWatcher : public QObject {
public:
    LocaleWatcher(QObject* parent, std::function<void()> onChange)
        : QObject(parent), onChange_(std::move(onChange)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == qApp && event->type() == QEvent::LocaleChange) {
            if (onChange_) {
                onChange_();
            }
        }
        return false;
    }

private:
    std::function<void()> onChange_;
};

} // namespace

void InitApplication(std::function<void()> onLocaleChange) {
    // The window description fixes colours and fonts; one known style keeps
    // the controls looking alike under every desktop.
    if (QApplication::style()->name() != QLatin1String("fusion")) {
        QApplication::setStyle(QStringLiteral("Fusion"));
    }
    const QString name = QStringLiteral("tavimoLocaleWatcher");
    delete qApp->findChild<QObject*>(name, Qt::FindDirectChildrenOnly);
    auto* watcher = new LocaleWatcher(qApp, std::move(onLocaleChange));
    watcher->setObjectName(name);
    qApp->installEventFilter(watcher);
}

int RunMessageLoop() {
    return QApplication::exec();
}

} // namespace tavimo
