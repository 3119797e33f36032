// tavimo-convert: the converter window's conversion on the command line.
// Prints, character for character, the text the window shows for the same
// amount, currencies, decimals and decimal separator.

#include "converter/conversion/amount_format.h"
#include "converter/conversion/currency_codes.h"
#include "converter/conversion/directions.h"
#include "converter/conversion/typed_rate.h"
#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"
#include "numtext/number_text.h"
#include "numtext/real48.h"
#include "platform/os/message_box.h"
#include "platform/text/exception.h"
#include "platform/text/win1252.h"

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

namespace tavimo {
namespace {

constexpr std::string_view kProgram = "tavimo-convert";

// Exit statuses: a conversion error is the window's error box, a usage error
// is ours.
constexpr int kConversionFailed = 1;
constexpr int kUsageError = 2;

constexpr std::string_view kUsage =
    R"(Usage: tavimo-convert AMOUNT [--from CURRENCY] [--to CURRENCY | --euro]
                      [--decimals N] [--rate RATE]
       tavimo-convert --list | --help | --version

Converts AMOUNT as the tavimo window does and prints the text the window
shows, with the decimal separator of the current locale (LC_ALL, LC_NUMERIC,
LANG).

  --from CURRENCY  currency of AMOUNT (default: Deutsche Mark, the window's
                   default main currency); EUR converts from euros
  --to CURRENCY    currency to show (default: euros, or Deutsche Mark when
                   converting from euros)
  --euro           the same as --to EUR
  --decimals N     decimals to show, 0 to 12 (default 2); an amount keeps at
                   most N + 4 significant digits, as in the window
  --rate RATE      units of the currency per euro (of --from, or of --to when
                   converting from euros) in place of its fixed rate, as a
                   rate applied in the window's rate field
  --list           list the currencies with their codes and fixed rates
  --help           show this help
  --version        show the version

A CURRENCY is a name as the window's lists show it ("Deutsche Mark",
"Francs FRANCAIS", in any letter case) or an ISO code: FRF BEF DEM ESP IEP ITL
LUF NLG ATS PTE FIM EUR.

Exit status: 0 converted; 1 the window would show an error (the message is
printed on standard error); 2 wrong usage.
)";

void PrintLine(std::FILE* stream, std::string_view win1252) {
    const std::string text = Win1252ToUtf8(win1252);
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
}

int UsageError(std::string_view message) {
    std::fprintf(stderr, "%.*s: %.*s\nTry '%.*s --help'.\n", static_cast<int>(kProgram.size()),
                 kProgram.data(), static_cast<int>(message.size()), message.data(),
                 static_cast<int>(kProgram.size()), kProgram.data());
    return kUsageError;
}

// The text of the window's box for an error nobody handled, after our name.
int ConversionFailed(std::string_view message) {
    std::fprintf(stderr, "%.*s: ", static_cast<int>(kProgram.size()), kProgram.data());
    PrintLine(stderr, UnhandledErrorText(message));
    return kConversionFailed;
}

// One line a currency: code, fixed rate as the rate field shows it, name.
void ListCurrencies() {
    auto line = [](std::string_view code, Real48 rate, std::string_view name) {
        std::string text(code);
        text += "  ";
        text += FormatRate(rate);
        text.resize(17, ' ');
        text += name;
        PrintLine(stdout, text);
    };
    for (const CurrencyRow& row : FoundingCurrencies()) {
        const std::optional<CurrencySide> side = FindCurrency(row.Name.view());
        line(side ? CurrencyCode(*side) : "", row.Rate, row.Name.view());
    }
    line(EuroCode, ExtendedToReal48(1), "Euro");
}

struct Options {
    std::optional<std::string> amount;
    std::string from = "Deutsche Mark";
    std::optional<std::string> to;
    std::string decimals = "2";
    std::optional<std::string> rate;
};

int Run(int argc, char** argv) {
    LoadNumberSettings();
    SetConversionDefaults();

    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-' || (arg[1] != '-' && arg[1] != 'h')) {
            // An amount; "-5" and "-,5" are amounts, not options.
            if (options.amount) {
                return UsageError("more than one AMOUNT given");
            }
            options.amount = Utf8ToWin1252(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("%.*s %s\n", static_cast<int>(kProgram.size()), kProgram.data(),
                        TAVIMO_VERSION);
            return 0;
        }
        if (arg == "--list") {
            ListCurrencies();
            return 0;
        }
        if (arg == "--euro") {
            options.to = "EUR";
            continue;
        }
        // Options with a value: "--from X" or "--from=X".
        std::string_view name = arg;
        std::optional<std::string> value;
        if (const std::size_t eq = arg.find('='); eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            value = Utf8ToWin1252(arg.substr(eq + 1));
        }
        std::string* target = nullptr;
        if (name == "--from") {
            target = &options.from;
        } else if (name == "--to") {
            target = &options.to.emplace();
        } else if (name == "--decimals") {
            target = &options.decimals;
        } else if (name == "--rate") {
            target = &options.rate.emplace();
        } else {
            return UsageError("unknown option '" + std::string(arg) + "'");
        }
        if (!value) {
            if (i + 1 >= argc) {
                return UsageError("option '" + std::string(name) + "' needs a value");
            }
            value = Utf8ToWin1252(argv[++i]);
        }
        *target = *value;
    }

    if (!options.amount || options.amount->empty()) {
        return UsageError("no AMOUNT given");
    }
    std::optional<CurrencySide> from = FindCurrency(options.from);
    if (!from) {
        return UsageError("unknown currency '" + Win1252ToUtf8(options.from) + "' (see --list)");
    }
    std::optional<CurrencySide> to =
        FindCurrency(options.to.value_or(from->IsEuro ? "DEM" : "EUR"));
    if (!to) {
        return UsageError("unknown currency '" + Win1252ToUtf8(*options.to) + "' (see --list)");
    }

    // The decimals box holds only 0 to 12; anything else is refused here.
    int decimals = -1;
    try {
        decimals = static_cast<int>(ParseInteger(options.decimals));
    } catch (const Exception&) {
    }
    if (decimals < MinAmountDecimals || decimals > MaxAmountDecimals) {
        return UsageError("--decimals takes a whole number from 0 to 12, not '" +
                          Win1252ToUtf8(options.decimals) + "'");
    }

    if (options.rate) {
        // The rate belongs to the main currency, the side that is not the euro.
        CurrencySide* main = !from->IsEuro ? &*from : !to->IsEuro ? &*to : nullptr;
        if (main == nullptr) {
            return UsageError("--rate needs a currency other than the euro");
        }
        // As the window applies a rate, with the window's message when refused.
        try {
            main->Rate = ReadTypedRate(*options.rate);
        } catch (const RateError& error) {
            return ConversionFailed(error.Message());
        }
    }

    try {
        // Like the window, a currency-to-currency amount goes through the
        // unrounded euro quotient, never through the euro text shown.
        const Extended amount = ParseReal(*options.amount);
        PrintLine(stdout, FormatAmount(Convert(amount, *from, *to), decimals));
    } catch (const Exception& error) {
        return ConversionFailed(error.Message());
    }
    return 0;
}

} // namespace
} // namespace tavimo

int main(int argc, char** argv) {
    return tavimo::Run(argc, argv);
}
