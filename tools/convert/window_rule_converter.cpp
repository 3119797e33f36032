// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_rule_converter.h"

#include "converter/conversion/amount_format.h"
#include "converter/regulation/amount_text.h"
#include "numtext/decimal_char.h"
#include "numtext/number_text.h"
#include "platform/text/exception.h"

#include <algorithm>
#include <cstring>

namespace tavimo::convert {

bool WindowRuleConverter::Convert(std::string_view amount, char* out, std::size_t& length,
                                  std::string& error) {
    regulation::ExactAmount exact;
    const regulation::AmountError read = regulation::ParseAmount(amount, inputDecimal_, exact);
    if (read == regulation::AmountError::Empty) {
        length = 0;
        return true;
    }
    if (read != regulation::AmountError::None) {
        error = regulation::AmountErrorText(read);
        return false;
    }
    // The window reads its amount as text with the locale's separator.
    char text[regulation::MaxFormattedSize];
    const std::size_t size =
        regulation::FormatAmount(exact.Units, exact.Scale, {DecimalChar, ""}, text);
    try {
        std::string shown = FormatAmount(
            tavimo::Convert(ParseReal(std::string(text, size)), from_, to_), decimals_);
        std::replace(shown.begin(), shown.end(), DecimalChar, outputDecimal_);
        length = std::min(shown.size(), regulation::MaxFormattedSize);
        std::memcpy(out, shown.data(), length);
        return true;
    } catch (const Exception& e) {
        error = e.Message();
        return false;
    }
}

} // namespace tavimo::convert
