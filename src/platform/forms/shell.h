// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Opens a web address with the desktop's URL handler. It reports nothing: a
// click on the euro sign is a convenience, and when no browser opens the
// window goes on as before.

#include <string_view>

namespace tavimo {

void OpenWebPage(std::string_view address);

} // namespace tavimo
