#pragma once
// The application's side of Qt: its set-up and its message loop.

namespace tavimo {

// Call once the QApplication exists: takes the platform's look, and reads the
// decimal symbol again whenever Qt reports that the user's locale changed.
void InitApplication();

// Runs the message loop until the main window has closed; returns its code.
int RunMessageLoop();

} // namespace tavimo
