// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/errors.h"
#include "numtext/number_text.h"

#include <cstdint>
#include <string>

namespace tavimo {

namespace {

[[noreturn]] void ThrowNotInteger(std::string_view text) {
    std::string message;
    message.reserve(text.size() + 32);
    message += '\'';
    message += text;
    message += "' is not a valid integer value";
    throw ConversionError(std::move(message));
}

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return -1;
}

} // namespace

std::int32_t ParseInteger(std::string_view text) {
    const std::size_t size = text.size();
    std::size_t i = 0;
    while (i < size && text[i] == ' ') {
        ++i;
    }
    if (i == size) {
        ThrowNotInteger(text); // empty, or spaces only
    }
    if (text[i] == '$') {
        ++i;
        if (i == size) {
            ThrowNotInteger(text);
        }
        std::uint32_t value = 0;
        for (; i < size; ++i) {
            const int digit = HexDigitValue(text[i]);
            // More than eight significant hexadecimal digits do not fit.
            if (digit < 0 || value > 0x0FFFFFFFu) {
                ThrowNotInteger(text);
            }
            value = (value << 4) | static_cast<std::uint32_t>(digit);
        }
        return static_cast<std::int32_t>(value); // two's complement: $FFFFFFFF is -1
    }
    bool negative = false;
    if (text[i] == '+' || text[i] == '-') {
        negative = text[i] == '-';
        ++i;
    }
    if (i == size) {
        ThrowNotInteger(text);
    }
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t value = 0;
    for (; i < size; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') {
            ThrowNotInteger(text);
        }
        value = value * 10 + (c - '0');
        if (value > limit) {
            ThrowNotInteger(text);
        }
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

} // namespace tavimo
