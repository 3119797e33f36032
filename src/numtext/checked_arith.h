// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Extended division and multiplication under the converter's arithmetic rules:
// overflow, division of a non-zero value by zero and invalid operations throw
// FloatError; underflow and inexact results pass. Found from the exception
// flags around each operation, never from traps.

#include "numtext/extended.h"

namespace tavimo {

Extended CheckedDivide(Extended dividend, Extended divisor);
Extended CheckedMultiply(Extended a, Extended b);

} // namespace tavimo
