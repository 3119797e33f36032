#include "platform/forms/form.h"

#include "platform/forms/guarded.h"

#include <QCloseEvent>

namespace tavimo {
namespace {

Form* g_activeForm = nullptr;

} // namespace

Form* ActiveForm() {
    return g_activeForm;
}

Form::Form(QWidget* parent) : QWidget(parent) {}

Form::~Form() {
    if (g_activeForm == this) {
        g_activeForm = nullptr;
    }
}

bool Form::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate && g_activeForm != this) {
        g_activeForm = this;
        if (OnActivate) {
            RunHandler([this] { OnActivate(this); });
        }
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
