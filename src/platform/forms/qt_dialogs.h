// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The message boxes of the running program, as Qt dialogs. Constructing one
// installs it (SetDialogs); destroying it puts the previous one back.

#include "platform/os/message_box.h"

namespace tavimo {

class QtDialogs : public MessageBoxes {
public:
    QtDialogs();
    ~QtDialogs() override;
    QtDialogs(const QtDialogs&) = delete;
    QtDialogs& operator=(const QtDialogs&) = delete;

    void ShowMessage(std::string_view text) override;
    ConfirmAnswer ConfirmYesNoCancel(std::string_view text) override;
    void ShowError(std::string_view text) override;

private:
    MessageBoxes* previous_;
};

} // namespace tavimo
