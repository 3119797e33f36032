// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Runs one event handler. An error that escapes it ends the handler, is shown
// in the box for errors nobody handles, and the program goes on; nothing is
// ever thrown into Qt's event dispatch.

#include <functional>

namespace tavimo {

// Returns false when the handler ended with an error.
bool RunHandler(const std::function<void()>& handler) noexcept;

} // namespace tavimo
