// SPDX-License-Identifier: GPL-3.0-or-later
// ParseReal on arbitrary bytes. The first byte picks the separator; the rest
// is the text, copied into a buffer of exactly its size so that a read past
// its end is caught. Only ConversionError may leave ParseReal, and an
// accepted text gives a finite value that the formatters can write.

#include "numtext/decimal_char.h"
#include "numtext/errors.h"
#include "numtext/number_text.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    tavimo::DecimalChar = (data[0] & 1) != 0 ? ',' : '.';
    const std::size_t length = size - 1;
    const std::unique_ptr<char[]> text(new char[length]);
    if (length > 0) {
        std::memcpy(text.get(), data + 1, length);
    }
    try {
        const tavimo::Extended value = tavimo::ParseReal(std::string_view(text.get(), length));
        if (!std::isfinite(value)) {
            __builtin_trap();
        }
        const int precision = data[0] >> 3;
        const int decimals = static_cast<int>(data[0] >> 1 & 3) * 7 - 2;
        char out[tavimo::MaxNumberTextLength];
        if (tavimo::WriteFixed(out, value, precision, decimals) > sizeof out ||
            tavimo::WriteGeneral(out, value) > sizeof out) {
            __builtin_trap();
        }
    } catch (const tavimo::ConversionError& e) {
        // The message quotes the whole text unchanged.
        const std::string_view message = e.Message();
        if (message.size() < length + 2 ||
            message.substr(1, length) != std::string_view(text.get(), length)) {
            __builtin_trap();
        }
    }
    return 0;
}
