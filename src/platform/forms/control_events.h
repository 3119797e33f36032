// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The events of one control as its handlers see them: an event filter on the
// control that hands its key, composed-text and focus events to its
// KeyTyping, turns a press and release of the left mouse button on it into a
// click, and keeps the mouse wheel for the control that has the focus.

#include "platform/forms/form_events.h"
#include "platform/forms/key_typing.h"

#include <QObject>
#include <QWidget>

namespace tavimo {

class ControlEvents : public QObject {
public:
    explicit ControlEvents(QWidget* control);

    KeyTyping keys;
    NotifyEvent click;
    bool wheelNeedsFocus = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* control_;
    bool pressed_ = false; // a left press here whose release may be a click
};

// The event filter of `control`, made on first use.
ControlEvents& EventsOf(QWidget* control);

} // namespace tavimo
