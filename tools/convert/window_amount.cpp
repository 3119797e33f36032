// SPDX-License-Identifier: GPL-3.0-or-later
#include "window_amount.h"

#include "converter/conversion/amount_format.h"
#include "converter/conversion/currency_codes.h"
#include "converter/conversion/directions.h"
#include "converter/conversion/typed_rate.h"
#include "messages.h"
#include "numtext/number_text.h"
#include "platform/os/message_box.h"
#include "platform/text/exception.h"
#include "platform/text/win1252.h"

#include <optional>
#include <string>

namespace tavimo::convert {
namespace {

// The text of the window's box for an error nobody handled, after our name.
int Failed(std::string_view message) {
    std::fprintf(stderr, "%.*s: ", static_cast<int>(Program.size()), Program.data());
    PrintLine(stderr, UnhandledErrorText(message));
    return ConversionFailed;
}

} // namespace

int ConvertLikeTheWindow(const CommandLine& line) {
    std::optional<CurrencySide> from = FindCurrency(line.From);
    if (!from) {
        return UsageError("unknown currency '" + Win1252ToUtf8(line.From) + "' (see --list)");
    }
    std::optional<CurrencySide> to = FindCurrency(line.To.value_or(from->IsEuro ? "DEM" : "EUR"));
    if (!to) {
        return UsageError("unknown currency '" + Win1252ToUtf8(*line.To) + "' (see --list)");
    }

    // The decimals box holds only 0 to 12; anything else is refused here.
    int decimals = -1;
    try {
        decimals = static_cast<int>(ParseInteger(line.Decimals));
    } catch (const Exception&) {
    }
    if (decimals < MinAmountDecimals || decimals > MaxAmountDecimals) {
        return UsageError("--decimals takes a whole number from 0 to 12, not '" +
                          Win1252ToUtf8(line.Decimals) + "'");
    }

    if (line.Rate) {
        // The rate belongs to the main currency, the side that is not the euro.
        CurrencySide* main = !from->IsEuro ? &*from : !to->IsEuro ? &*to : nullptr;
        if (main == nullptr) {
            return UsageError("--rate needs a currency other than the euro");
        }
        // As the window applies a rate, with the window's message when refused.
        try {
            main->Rate = ReadTypedRate(*line.Rate);
        } catch (const RateError& error) {
            return Failed(error.Message());
        }
    }

    try {
        // Like the window, a currency-to-currency amount goes through the
        // unrounded euro quotient, never through the euro text shown.
        const Extended amount = ParseReal(*line.Amount);
        PrintLine(stdout, FormatAmount(Convert(amount, *from, *to), decimals));
    } catch (const Exception& error) {
        return Failed(error.Message());
    }
    return Converted;
}

} // namespace tavimo::convert
