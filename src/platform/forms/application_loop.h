// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application's side of Qt: its set-up and its message loop.

#include <functional>

namespace tavimo {

// Call once the QApplication exists: takes the platform's look, and calls
// `onLocaleChange` whenever Qt reports that the user's locale changed (the
// program reads its decimal symbol again there).
void InitApplication(std::function<void()> onLocaleChange);

// Runs the message loop until the main window has closed; returns its code.
int RunMessageLoop();

} // namespace tavimo
