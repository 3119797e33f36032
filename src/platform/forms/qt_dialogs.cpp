#include "platform/forms/qt_dialogs.h"

#include "platform/core/application.h"
#include "platform/forms/qt_text.h"

#include <QMessageBox>
#include <QPushButton>

namespace tavimo {
namespace {

// Boxes have no parent: they are modal for the whole application and come up
// centred on the screen.
void ShowBox(QMessageBox::Icon icon, std::string_view text) {
    QMessageBox box(icon, ToQt(App().Title.view()), ToQt(text), QMessageBox::Ok);
    box.exec();
}

} // namespace

QtDialogs::QtDialogs() : previous_(SetDialogs(this)) {}

QtDialogs::~QtDialogs() {
    SetDialogs(previous_);
}

void QtDialogs::ShowMessage(std::string_view text) {
    ShowBox(QMessageBox::NoIcon, text);
}

void QtDialogs::ShowError(std::string_view text) {
    ShowBox(QMessageBox::Critical, text);
}

ConfirmAnswer QtDialogs::ConfirmYesNoCancel(std::string_view text) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), ToQt(text));
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel); // Escape and the close box
    box.exec();
    if (box.clickedButton() == yes) {
        return ConfirmAnswer::Yes;
    }
    if (box.clickedButton() == no) {
        return ConfirmAnswer::No;
    }
    return ConfirmAnswer::Cancel;
}

} // namespace tavimo
