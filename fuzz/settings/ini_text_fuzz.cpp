// SPDX-License-Identifier: GPL-3.0-or-later
// Any file text, any value: setting one key never disturbs another key's
// value, reads back as written (blanks at the ends aside) and never crashes.
// Input: first byte = length of the value, then the value, then the file text.

#include "platform/profile/ini_text.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

std::string_view Trim(std::string_view s) {
    constexpr std::string_view Blanks = " \t\r\v\f";
    const std::size_t first = s.find_first_not_of(Blanks);
    if (first == std::string_view::npos) {
        return {};
    }
    return s.substr(first, s.find_last_not_of(Blanks) - first + 1);
}

void Check(bool ok) {
    if (!ok) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t valueLength = std::min<std::size_t>(data[0], size - 1);
    const std::string_view value = input.substr(1, valueLength);
    const std::string_view text = input.substr(1 + valueLength);

    using tavimo::ini::FindValue;
    const auto otherBefore = FindValue(text, "Param", "Other");
    const auto elsewhereBefore = FindValue(text, "Window", "K");
    if (!tavimo::ini::CanWrite("Param", "K", value)) {
        return 0;
    }
    const std::string after = tavimo::ini::SetValue(text, "Param", "K", value);
    Check(FindValue(after, "Param", "K") == std::string(Trim(value)));
    Check(FindValue(after, "pARAM", "k") == std::string(Trim(value)));
    Check(FindValue(after, "Param", "Other") == otherBefore);
    Check(FindValue(after, "Window", "K") == elsewhereBefore);
    // "\r\n\r\n[Param]\r\nK=\r\n" and the quotes around a quoted value
    Check(after.size() <= text.size() + value.size() + 19);
    // Writing the same value again changes nothing.
    Check(tavimo::ini::SetValue(after, "Param", "K", value) == after);
    return 0;
}
