// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One amount by the window's rule: the text the window shows for it, with
// at most decimals + 4 significant digits.

#include "command_line.h"

namespace tavimo::convert {

// Prints the window's text for the amount; gives the exit status.
int ConvertLikeTheWindow(const CommandLine& line);

} // namespace tavimo::convert
