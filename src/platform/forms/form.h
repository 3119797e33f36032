#pragma once
// The form of the platform layer: a top-level window whose events carry the
// meaning the converter's handlers were written for.
//
// - Activation: the handler named by the form's "OnActivate" property runs
//   when the form becomes the application's active form. Message boxes, the
//   close prompt and the help window are no forms, and a switch to another
//   program leaves the application's active form as it is, so with one form
//   the handler runs once per run.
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
};

// The form that was activated last, or nullptr.
Form* ActiveForm();

} // namespace tavimo
