// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One interface for every modal box the program shows. The program installs
// the Qt implementation; tests install a scripted answerer so that no test can
// ever block on a modal box. Texts are Windows-1252.

#include <string>
#include <string_view>

namespace tavimo {

enum class ConfirmAnswer { Yes, No, Cancel };

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // The plain box: the text, one "OK" button, the application title as caption.
    virtual void ShowMessage(std::string_view text) = 0;
    // The confirmation: question icon, "&Yes" (default), "&No", "Cancel";
    // Escape and the close box answer Cancel. The platform's caption "Confirm".
    virtual ConfirmAnswer ConfirmYesNoCancel(std::string_view text) = 0;
    // The box for an error nobody handled: error icon, "OK", application title
    // as caption. The text is already prepared by UnhandledErrorText.
    virtual void ShowError(std::string_view text) = 0;
};

// The boxes currently in use. Until a program installs its own, the boxes go
// to standard error (caption, then text) and a confirmation answers Cancel, the
// answer that changes nothing: a command-line tool or a background process
// never hangs on a box nobody can see.
MessageBoxes& Dialogs();
// Installs `boxes` (not owned); returns the previous one. nullptr uninstalls.
MessageBoxes* SetDialogs(MessageBoxes* boxes);

// The text of the box for an error nobody handled: the message, with a full
// stop appended when its last character sorts after "." (byte order).
std::string UnhandledErrorText(std::string_view message);

} // namespace tavimo
