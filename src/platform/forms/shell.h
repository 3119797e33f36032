#pragma once
// Opens a web address with the desktop's URL handler. Like the original
// shell call, it reports nothing: when no browser opens, nothing is shown.

#include <string_view>

namespace tavimo {

void OpenWebPage(std::string_view address);

} // namespace tavimo
