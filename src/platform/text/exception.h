// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The root of the errors that the converter raises and that reach the user when
// no handler catches them. The message is Windows-1252 text, as every text of
// the program is; it is converted only where it meets Qt.

#include <exception>
#include <string>

namespace tavimo {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : message_(std::move(message)) {}
    const std::string& Message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }

private:
    std::string message_;
};

} // namespace tavimo
