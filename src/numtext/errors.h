#pragma once
// The two error kinds of number text and arithmetic.

#include "platform/core/exception.h"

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

} // namespace tavimo
