// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The ISO 4217 codes of the currency table's rows, and finding a currency by
// its name or code.

#include "converter/conversion/directions.h"
#include "converter/state/conversion_state.h"

#include <array>
#include <optional>
#include <string_view>

namespace tavimo {

// In the rows' order of FoundingCurrencies().
inline constexpr std::array<std::string_view, CurrencyCount> CurrencyCodes = {
    "FRF", "BEF", "DEM", "ESP", "IEP", "ITL", "LUF", "NLG", "ATS", "PTE", "FIM"};
inline constexpr std::string_view EuroCode = "EUR";

// The euro ("EUR", "Euro", "Euros") or a row of the table, by its name as the
// window's lists show it or by its code, in any letter case (ASCII).
std::optional<CurrencySide> FindCurrency(std::string_view nameOrCode);

// The code of a side: "EUR", a row's code, or "" for a name not in the table.
std::string_view CurrencyCode(const CurrencySide& side);

} // namespace tavimo
