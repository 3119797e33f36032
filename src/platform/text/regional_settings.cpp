// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/text/regional_settings.h"

#include <clocale>
#include <langinfo.h>
#include <locale.h>

namespace tavimo {

char UserDecimalSymbol() {
    // newlocale with "" resolves LC_ALL, LC_NUMERIC and LANG the way
    // setlocale would, but builds a separate locale object: the process's C
    // locale stays as it is.
    char symbol = 0;
    locale_t user = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
    if (user != static_cast<locale_t>(nullptr)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        // A symbol of more than one byte (a multi-byte character in UTF-8)
        // cannot be the single separator of our texts.
        if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') {
            symbol = radix[0];
        }
        freelocale(user);
    }
    return symbol;
}

} // namespace tavimo
