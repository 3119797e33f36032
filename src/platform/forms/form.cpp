// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/form.h"

#include "platform/forms/guarded.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QMetaObject>

namespace tavimo {
namespace {

Form* g_activeForm = nullptr;

// A screen reader sees a form as a window (a frame on the accessibility bus)
// named by its caption, not as a pane inside some other window.
QAccessibleInterface* FormAccessible(const QString& className, QObject* object) {
    if (className == QLatin1String(Form::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<Form*>(object), QAccessible::Window);
    }
    return nullptr;
}

} // namespace

Form* ActiveForm() {
    return g_activeForm;
}

Form::Form(QWidget* parent) : QWidget(parent) {
    static const bool installed = [] {
        QAccessible::installFactory(FormAccessible);
        return true;
    }();
    (void)installed;
}

Form::~Form() {
    if (g_activeForm == this) {
        g_activeForm = nullptr;
    }
}

bool Form::event(QEvent* event) {
    // Qt sends the show event before it maps the window: the activation is
    // done before the desktop can show the window or send it a key.
    if (event->type() == QEvent::Show && !activated_) {
        activated_ = true;
        g_activeForm = this;
        if (OnActivate) {
            RunHandler([this] { OnActivate(this); });
        }
        // Asked once the window exists on the desktop, so that the request
        // carries the window (and the launcher's token) with it.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (isVisible() && !isActiveWindow()) {
                    activateWindow();
                }
            },
            Qt::QueuedConnection);
    }
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent* event) {
    bool canClose = true;
    if (OnCloseQuery) {
        // An error in the handler ends the close request: the window stays.
        if (!RunHandler([this, &canClose] { OnCloseQuery(this, canClose); })) {
            canClose = false;
        }
    }
    if (canClose) {
        if (g_activeForm == this) {
            g_activeForm = nullptr;
        }
        event->accept();
    } else {
        event->ignore();
    }
}

} // namespace tavimo
