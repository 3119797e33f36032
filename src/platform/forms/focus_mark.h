// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A frame around the control that has the keyboard focus, drawn on the form
// around the control in a colour of the form's choosing. The styles mark the
// focus with the desktop's highlight colour inside the control's own frame,
// which on a coloured form is hard to see; this frame lies outside the
// control, on the form's background.

#include <QColor>
#include <QRect>

class QWidget;

namespace tavimo {

// Marks the focus of `form`'s controls with a frame of `color` for as long as
// the form exists. The frame shows while the form is the active window.
void ShowFocusMark(QWidget& form, const QColor& color);

// The rectangle of the frame around `control`, in the coordinates of the
// control's parent.
QRect FocusMarkRect(const QWidget& control);

} // namespace tavimo
