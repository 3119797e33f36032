// SPDX-License-Identifier: GPL-3.0-or-later
#include "messages.h"

#include "platform/text/win1252.h"

#include <string>

namespace tavimo::convert {

void PrintLine(std::FILE* stream, std::string_view win1252) {
    const std::string text = Win1252ToUtf8(win1252);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

void Complain(std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\n", static_cast<int>(Program.size()), Program.data(),
                 static_cast<int>(message.size()), message.data());
}

int UsageError(std::string_view message) {
    Complain(message);
    std::fprintf(stderr, "Try '%.*s --help'.\n", static_cast<int>(Program.size()), Program.data());
    return UsageWrong;
}

} // namespace tavimo::convert
