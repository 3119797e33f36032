// SPDX-License-Identifier: GPL-3.0-or-later
#include "converter/regulation/exact_amount.h"

namespace tavimo::regulation {

std::optional<Uint128> CheckedMultiply(Uint128 a, Uint128 b) {
    Uint128 product = 0;
    if (__builtin_mul_overflow(a, b, &product)) {
        return std::nullopt;
    }
    return product;
}

} // namespace tavimo::regulation
