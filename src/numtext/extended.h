// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Extended is the x87 80-bit double-extended format: 64-bit significand with an
// explicit integer bit, 15-bit exponent. All arithmetic of the converter is done
// in it.

#include <limits>

namespace tavimo {

using Extended = long double;

static_assert(std::numeric_limits<Extended>::digits == 64,
              "Extended must be the x87 80-bit format");
static_assert(std::numeric_limits<Extended>::max_exponent == 16384,
              "Extended must be the x87 80-bit format");

} // namespace tavimo
