// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The application object: what the program and the framework ask of "the
// running program" (its title, its executable, its help file). The message
// loop and the message hook live with the thread-message service.

#include "platform/text/short_string.h"

#include <string>

namespace tavimo {

struct Application {
    // Caption of the program's own message boxes and error boxes.
    ShortString Title;
    // Help file handed to the help viewer, as the program set it.
    std::string HelpFile;
};

Application& App();

// Full path of the running program's executable (from /proc/self/exe), or the
// empty text when it cannot be read.
std::string ExeName();

// The executable's file name without directory ("tavimo").
std::string ExeFileName();

} // namespace tavimo
