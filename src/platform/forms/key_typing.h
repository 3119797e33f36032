// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The keyboard side of one control: a key press becomes the character its
// OnKeyPress handler sees (and may drop or replace) before the control takes
// it, text an input method composed is typed character by character, and a
// key release runs OnKeyUp once for a key whose press the control received.
// The meanings are written down in form_events.h.

#include "platform/forms/form_events.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QWidget>

#include <set>

namespace tavimo {

class KeyTyping {
public:
    KeyPressEvent keyPress;
    KeyEvent keyUp;

    // A key press in `control`; true when it is consumed here.
    bool Press(QWidget* control, QKeyEvent* event);
    // A key release in `control`; runs OnKeyUp for a key pressed here.
    void Release(QWidget* control, const QKeyEvent* event);
    // Composed text in `control`; true when it is consumed here.
    bool InputMethod(QWidget* control, const QInputMethodEvent* event);

    // The focus came to the control, or left it: which key presses were the
    // control's changes with it.
    void FocusIn(Qt::FocusReason reason);
    void FocusOut();

private:
    void TypeEach(QWidget* control, const QString& text);
    // Sends `key` to the control as a key press of its own, past OnKeyPress.
    void Type(QWidget* control, char key);

    std::set<int> pressedKeys_; // pressed here and not released yet
    bool reinjecting_ = false;
};

} // namespace tavimo
