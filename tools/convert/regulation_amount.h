// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One amount by the regulation (--regulation): the legal result to the
// target's sub-unit, with the locale's decimal separator.

#include "command_line.h"

namespace tavimo::convert {

int ConvertByRegulation(const CommandLine& line);

} // namespace tavimo::convert
