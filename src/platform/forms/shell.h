#pragma once
// Opens a web address with the desktop's URL handler. It reports nothing:
// when no browser opens, nothing is shown.

#include <string_view>

namespace tavimo {

void OpenWebPage(std::string_view address);

} // namespace tavimo
