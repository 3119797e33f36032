// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The help viewer: shows a help file (HTML) at its contents in a window of
// its own over the program's window. The file is looked for under help/ with
// FindDataFile; a file that cannot be found or read is reported by the viewer
// itself in a plain box, and the caller looks at no result.

#include <string>

class QWidget;

namespace tavimo {

void ShowHelpContents(QWidget* owner, const std::string& helpFile);

// The help window currently open for `owner`, or nullptr.
QWidget* HelpWindow(QWidget* owner);

} // namespace tavimo
