// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Where the program finds the files it ships (help file): first
// <directory of the executable>/../share/tavimo/<name>, as installed; then the
// source tree's resources/ folder, so that a program run from its build tree
// finds them too. Empty when neither exists.

#include <string>
#include <string_view>

namespace tavimo {

std::string FindDataFile(std::string_view name);

} // namespace tavimo
