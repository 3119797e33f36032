// SPDX-License-Identifier: GPL-3.0-or-later
#include "numtext/decimal_char.h"

#include "platform/text/regional_settings.h"

namespace tavimo {

char DecimalChar = '.';

void LoadNumberSettings() {
    const char symbol = UserDecimalSymbol();
    DecimalChar = symbol != 0 ? symbol : '.';
}

} // namespace tavimo
