// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The form of the platform layer: a top-level window whose events carry the
// meaning the converter's handlers were written for.
//
// - Activation: the handler named by the form's "OnActivate" property runs
//   once, when the form is first shown: before the window is mapped, so
//   before any input can reach it, and whether or not the window manager or
//   compositor ever gives it the focus (Wayland compositors and X window
//   managers with focus-stealing prevention may withhold it). Focus that
//   comes and goes later (a message box closing, a switch between programs)
//   runs nothing. Once shown, the form asks the desktop for the focus the way
//   the platform expects; Qt hands over the launcher's token
//   (XDG_ACTIVATION_TOKEN on Wayland, DESKTOP_STARTUP_ID on X), so where the
//   desktop allows it the window comes up with the focus.
// - Close query: the "OnCloseQuery" handler gets a can-close flag (true on
//   entry) before the window closes; an error escaping it keeps the window open.
//
// The events of the controls are bound by name from the window description
// (see form_events.h).

#include <QWidget>

#include <functional>

namespace tavimo {

class Form : public QWidget {
    Q_OBJECT
public:
    explicit Form(QWidget* parent = nullptr);
    ~Form() override;
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    std::function<void(QObject* sender)> OnActivate;
    std::function<void(QObject* sender, bool& canClose)> OnCloseQuery;

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool activated_ = false;
};

// The form that was activated last, or nullptr.
Form* ActiveForm();

} // namespace tavimo
