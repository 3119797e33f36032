#pragma once
// The conversions of the converter window's amount fields, as plain functions:
// the same parse, the same checked extended arithmetic and the same fixed-point
// text, so that a caller outside the window gets the window's text to the last
// character. Texts are Windows-1252, like every text of the converter.

#include "numtext/real48.h"

#include <optional>
#include <string>
#include <string_view>

namespace tavimo {

// One side of a conversion: the euro, or a currency with its rate per euro.
struct CurrencySide {
    bool IsEuro = false;
    Real48 Rate;      // units per euro; unused for the euro
    std::string Name; // as the window's lists show it, or "Euro"
};

// The euro, or a row of the currency table, by its name as the lists show it
// (any letter case) or by its ISO 4217 code (FRF, BEF, DEM, ESP, IEP, ITL,
// LUF, NLG, ATS, PTE, FIM, EUR).
std::optional<CurrencySide> FindCurrency(std::string_view nameOrCode);

// The ISO code of a table row's name ("DEM" for "Deutsche Mark"), or "EUR".
std::string_view CurrencyCode(const CurrencySide& side);

// The text the window shows for `amountText` typed in the field of `from`,
// read in the field of `to`, with `decimals` (0 to 12) in the decimals box:
//   currency -> euro      amount / rate                 (EdFrancs -> EdEuros)
//   euro -> currency      rate * amount                 (EdEuros -> EdFrancs/EdDevDest)
//   currency -> currency  destRate * (amount / rate)    (EdFrancs -> EdDevDest)
//   euro -> euro          the amount itself, formatted
// Throws ConversionError for a text ParseReal refuses and FloatError for a
// division by zero, an invalid operation or an overflow.
std::string ConvertAmountText(std::string_view amountText, const CurrencySide& from,
                              const CurrencySide& to, int decimals);

} // namespace tavimo
