// SPDX-License-Identifier: GPL-3.0-or-later
// ParseInteger on arbitrary bytes, copied into a buffer of exactly their size
// so that a read past the end is caught. Only ConversionError may leave it;
// an accepted decimal text must name the value it gave.

#include "numtext/errors.h"
#include "numtext/number_text.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::unique_ptr<char[]> text(new char[size]);
    if (size > 0) {
        std::memcpy(text.get(), data, size);
    }
    const std::string_view view(text.get(), size);
    try {
        const std::int32_t value = tavimo::ParseInteger(view);
        // Cross-check decimal texts: without spaces, "+" and leading zeros
        // they read as the value written back in decimal.
        std::string_view digits = view.substr(view.find_first_not_of(' '));
        if (digits.front() != '$') {
            const bool negative = digits.front() == '-';
            if (digits.front() == '+' || digits.front() == '-') {
                digits.remove_prefix(1);
            }
            const std::size_t first = digits.find_first_not_of('0');
            digits = first == std::string_view::npos ? std::string_view("0") : digits.substr(first);
            std::string expected = std::to_string(value);
            if (negative && value != 0) {
                expected.erase(0, 1);
            }
            if ((value < 0) != (negative && value != 0) || expected != digits) {
                __builtin_trap();
            }
        }
    } catch (const tavimo::ConversionError& e) {
        const std::string_view message = e.Message();
        if (message.size() < size + 2 || message.substr(1, size) != view) {
            __builtin_trap();
        }
    }
    return 0;
}
