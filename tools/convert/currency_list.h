// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// --list: every currency with its fixed rate, sub-unit, dates and act.

namespace tavimo::convert {

void ListCurrencies();

} // namespace tavimo::convert
