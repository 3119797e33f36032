// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_error/error_record.h"

#include <algorithm>
#include <cstring>

namespace tavimo {

void RecordString::Assign(std::string_view text) noexcept {
    const std::size_t count = std::min(text.size(), Capacity);
    // memmove: a value may be taken from this very string (EnterProc appends
    // to the trace path it reads).
    // An empty view may carry no address at all, which memmove must not get.
    if (count != 0) {
        std::memmove(Chars, text.data(), count);
    }
    Length = static_cast<std::uint8_t>(count);
}

} // namespace tavimo
