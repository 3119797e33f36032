// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --csv: converting the amount columns of a file, or with --check auditing
// results a file already holds.

#include "command_line.h"

namespace tavimo::convert {

// Runs the batch or the check the options ask for; gives the exit status.
int RunFileCommand(const CommandLine& line);

} // namespace tavimo::convert
