// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The decimal separator of every number text, from the user's regional
// settings.

namespace tavimo {

// Process-wide; "." until LoadNumberSettings has run.
extern char DecimalChar;

// Reads the first character of the user's decimal symbol (LC_ALL, LC_NUMERIC,
// LANG as the C library resolves them) without touching the process's C
// locale; "." when there is none, when the locale cannot be loaded or when the
// symbol is more than one byte long.
void LoadNumberSettings();

} // namespace tavimo
