#include "amount_conversion.h"

#include "converter/state/conversion_state.h"
#include "numtext/checked_arith.h"
#include "numtext/number_text.h"

#include <array>
#include <cctype>

namespace tavimo {
namespace {

// ISO 4217 codes of the table's rows, in row order.
constexpr std::array<std::string_view, CurrencyCount> kCodes = {
    "FRF", "BEF", "DEM", "ESP", "IEP", "ITL", "LUF", "NLG", "ATS", "PTE", "FIM"};

bool SameLetters(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The amount format of every amount field: n + 4 significant digits, n decimals.
std::string AmountText(Extended value, int decimals) {
    return FormatFixed(value, decimals + 4, decimals);
}

} // namespace

std::optional<CurrencySide> FindCurrency(std::string_view nameOrCode) {
    if (SameLetters(nameOrCode, "EUR") || SameLetters(nameOrCode, "Euro") ||
        SameLetters(nameOrCode, "Euros")) {
        return CurrencySide{true, Real48{}, "Euro"};
    }
    const TCurrencyTable& table = FoundingCurrencies();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (SameLetters(nameOrCode, table[row].Name.view()) ||
            SameLetters(nameOrCode, kCodes[row])) {
            return CurrencySide{false, table[row].Rate, table[row].Name.str()};
        }
    }
    return std::nullopt;
}

std::string_view CurrencyCode(const CurrencySide& side) {
    if (side.IsEuro) {
        return "EUR";
    }
    const TCurrencyTable& table = FoundingCurrencies();
    for (std::size_t row = 0; row < table.size(); ++row) {
        if (table[row].Name.view() == side.Name) {
            return kCodes[row];
        }
    }
    return "";
}

std::string ConvertAmountText(std::string_view amountText, const CurrencySide& from,
                              const CurrencySide& to, int decimals) {
    const Extended amount = ParseReal(amountText);
    // Like the window, the destination amount from a currency goes through the
    // unrounded euro quotient, never through the euro text shown.
    const Extended euros =
        from.IsEuro ? amount : CheckedDivide(amount, Real48ToExtended(from.Rate));
    if (to.IsEuro) {
        return AmountText(euros, decimals);
    }
    return AmountText(CheckedMultiply(Real48ToExtended(to.Rate), euros), decimals);
}

} // namespace tavimo
