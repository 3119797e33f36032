// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Telling why a given result differs from the regulation's: each usual
// mistake is computed and compared with the given value.

#include "converter/regulation/exact_amount.h"
#include "converter/regulation/regulation_rule.h"

#include <string>

namespace tavimo::regulation {

// True when `given` is the same number as units / 10^decimals.
bool SameValue(const ExactAmount& given, Int128 units, int decimals);

// The likely cause of `given` as the result of converting `amount`, or an
// empty text when none of the known mistakes gives it. `conversion` is the
// regulation's conversion (LegalConversion).
std::string LikelyCause(const ExactAmount& amount, const Conversion& conversion,
                        const ExactAmount& given);

} // namespace tavimo::regulation
