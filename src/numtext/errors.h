// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The two error kinds of number text and arithmetic.

#include "platform/text/exception.h"

namespace tavimo {

// A text that ParseReal or ParseInteger refuses.
class ConversionError : public Exception {
public:
    using Exception::Exception;
};

// Overflow, division by zero or an invalid operation in extended arithmetic,
// or a value too large for a Real48.
class FloatError : public Exception {
public:
    using Exception::Exception;
};

// The messages of FloatError, as the user sees them.
inline constexpr const char* FloatOverflowMessage = "Floating point overflow";
inline constexpr const char* DivisionByZeroMessage = "Floating point division by zero";
inline constexpr const char* InvalidOperationMessage = "Invalid floating point operation";

} // namespace tavimo
