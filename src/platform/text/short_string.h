// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A short string: at most 255 single-byte (Windows-1252) characters. Storing a
// longer text keeps its first 255 characters.

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>

namespace tavimo {

class ShortString {
public:
    static constexpr std::size_t Capacity = 255;

    ShortString() = default;
    ShortString(std::string_view text)
        : text_(text.substr(0, Capacity)) {} // NOLINT: implicit on purpose
    ShortString(const char* text) : ShortString(std::string_view(text)) {} // NOLINT

    const std::string& str() const noexcept { return text_; }
    std::string_view view() const noexcept { return text_; }
    std::size_t size() const noexcept { return text_.size(); }
    bool empty() const noexcept { return text_.empty(); }
    operator std::string_view() const noexcept { return text_; } // NOLINT

    friend bool operator==(const ShortString&, const ShortString&) = default;
    friend auto operator<=>(const ShortString&, const ShortString&) = default;

private:
    std::string text_;
};

} // namespace tavimo
