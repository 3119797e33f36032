// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Windows-1252 is the code page of every text the program holds (labels,
// messages, record strings). Texts are converted to and from UTF-8 only at the
// boundary with Qt and the terminal.

#include <string>
#include <string_view>

namespace tavimo {

// Every byte maps to one character; the five bytes that Windows-1252 leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 control of the same
// value, so the conversion is lossless both ways.
std::string Win1252ToUtf8(std::string_view bytes);

// Characters outside Windows-1252 (and malformed UTF-8) become '?'.
std::string Utf8ToWin1252(std::string_view utf8);

} // namespace tavimo
