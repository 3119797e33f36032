// SPDX-License-Identifier: GPL-3.0-or-later
#include "regulation_amount.h"

#include "converter/regulation/amount_text.h"
#include "messages.h"
#include "numtext/decimal_char.h"
#include "platform/text/win1252.h"
#include "regulation_plan.h"

#include <string>

namespace tavimo::convert {

int ConvertByRegulation(const CommandLine& line) {
    RegulationPlan plan;
    std::string error;
    if (!PlanRegulation(line, plan, error)) {
        return UsageError(error);
    }
    // Typed on the command line, the amount is read with the locale's decimal
    // separator, so that "1.234" is never a guess.
    const std::string amountText = Win1252ToUtf8(*line.Amount);
    regulation::ExactAmount amount;
    const regulation::AmountError read = regulation::ParseAmount(amountText, DecimalChar, amount);
    if (read != regulation::AmountError::None) {
        Complain("'" + amountText + "': " + std::string(regulation::AmountErrorText(read)));
        return ConversionFailed;
    }
    const std::optional<regulation::Int128> units = regulation::Convert(amount, plan.Conversion);
    if (!units) {
        Complain("'" + amountText + "': too large to convert exactly");
        return ConversionFailed;
    }
    char text[regulation::MaxFormattedSize];
    const std::size_t size =
        regulation::FormatAmount(*units, plan.Conversion.TargetDecimals, {DecimalChar, ""}, text);
    std::fwrite(text, 1, size, stdout);
    std::fputc('\n', stdout);
    if (line.Explain) {
        std::fputs(ExplainRule(plan).c_str(), stdout);
    }
    return Converted;
}

} // namespace tavimo::convert
