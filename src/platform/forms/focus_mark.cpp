// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/forms/focus_mark.h"

#include <QApplication>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QWidget>

namespace tavimo {
namespace {

constexpr int kGap = 1;   // between the control and the frame
constexpr int kWidth = 2; // of the frame

class FocusMark : public QObject {
public:
    FocusMark(QWidget& form, const QColor& color) : QObject(&form), form_(form), color_(color) {
        form.installEventFilter(this);
        connect(qApp, &QApplication::focusChanged, this, [this] { Update(); });
        Update();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &form_ && event->type() == QEvent::Paint && marked_ != nullptr) {
            // The form's background is drawn by now; the controls come after.
            QPainter painter(&form_);
            const QRect frame = FocusMarkRect(*marked_);
            const QRect inner = frame.adjusted(kWidth, kWidth, -kWidth, -kWidth);
            painter.fillRect(QRect(frame.topLeft(), QSize(frame.width(), kWidth)), color_);
            painter.fillRect(
                QRect(QPoint(frame.left(), inner.bottom() + 1), QSize(frame.width(), kWidth)),
                color_);
            painter.fillRect(
                QRect(QPoint(frame.left(), inner.top()), QSize(kWidth, inner.height())), color_);
            painter.fillRect(
                QRect(QPoint(inner.right() + 1, inner.top()), QSize(kWidth, inner.height())),
                color_);
        }
        return false;
    }

private:
    // The control of the form that holds the focus, or nullptr: the focus
    // widget itself or the control it is part of (the text field of a list).
    QWidget* FocusedControl() const {
        QWidget* focus = QApplication::focusWidget();
        if (focus == nullptr || focus->window() != &form_ || !form_.isActiveWindow()) {
            return nullptr;
        }
        while (focus->parentWidget() != &form_) {
            focus = focus->parentWidget();
        }
        return focus;
    }

    void Update() {
        QWidget* control = FocusedControl();
        if (control == marked_) {
            return;
        }
        if (marked_ != nullptr) {
            form_.update(FocusMarkRect(*marked_));
        }
        marked_ = control;
        if (marked_ != nullptr) {
            form_.update(FocusMarkRect(*marked_));
        }
    }

    QWidget& form_;
    QColor color_;
    QPointer<QWidget> marked_;
};

} // namespace

QRect FocusMarkRect(const QWidget& control) {
    constexpr int kOut = kGap + kWidth;
    return control.geometry().adjusted(-kOut, -kOut, kOut, kOut);
}

void ShowFocusMark(QWidget& form, const QColor& color) {
    new FocusMark(form, color);
}

} // namespace tavimo
