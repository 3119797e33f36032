// SPDX-License-Identifier: GPL-3.0-or-later
// One control's event filter: the routing of its events, its clicks and its
// mouse wheel.
#include "platform/forms/control_events.h"

#include "platform/forms/guarded.h"

#include <QFocusEvent>
#include <QLabel>
#include <QMouseEvent>

#include <utility>

namespace tavimo {
namespace {

// No meta-object of its own: found by this name among the control's children.
constexpr const char* kName = "tavimoControlEvents";

} // namespace

ControlEvents::ControlEvents(QWidget* control) : QObject(control), control_(control) {
    setObjectName(QString::fromLatin1(kName));
    control->installEventFilter(this);
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) {
        return false;
    }
    switch (event->type()) {
    case QEvent::KeyPress:
        return keys.Press(control_, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        keys.Release(control_, static_cast<QKeyEvent*>(event));
        return false;
    case QEvent::InputMethod:
        return keys.InputMethod(control_, static_cast<QInputMethodEvent*>(event));
    case QEvent::FocusIn:
        keys.FocusIn(static_cast<QFocusEvent*>(event)->reason());
        return false;
    case QEvent::FocusOut:
        keys.FocusOut();
        return false;
    case QEvent::Wheel:
        // The wheel turns the control that has the focus, never one it
        // merely passes over: a list under the mouse changes no pick.
        return wheelNeedsFocus && !control_->hasFocus();
    case QEvent::MouseButtonPress: {
        const bool left = static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton;
        pressed_ = left;
        // A label takes no mouse press of its own: take it here so that the
        // release comes back to this control.
        return click && qobject_cast<QLabel*>(control_) != nullptr && left;
    }
    case QEvent::MouseButtonDblClick:
        // The second press of a double click: its release is no click.
        pressed_ = false;
        return false;
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const bool pressed = std::exchange(pressed_, false);
        if (click && pressed && mouse->button() == Qt::LeftButton &&
            control_->rect().contains(mouse->position().toPoint())) {
            RunHandler([this] { click(control_); });
        }
        return false;
    }
    default:
        return false;
    }
}

ControlEvents& EventsOf(QWidget* control) {
    if (auto* existing =
            control->findChild<QObject*>(QString::fromLatin1(kName), Qt::FindDirectChildrenOnly)) {
        return *static_cast<ControlEvents*>(existing);
    }
    return *new ControlEvents(control);
}

} // namespace tavimo
