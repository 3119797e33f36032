// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user's regional settings, read without changing the process's C locale
// (Qt sets it with setlocale(LC_ALL, "")).

namespace tavimo {

// The user's decimal symbol (LC_ALL, LC_NUMERIC, LANG as the C library
// resolves them) when it is one byte long; 0 when there is none, when the
// locale cannot be loaded or when the symbol is longer.
char UserDecimalSymbol();

} // namespace tavimo
