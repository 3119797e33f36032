#pragma once
// --list: every currency with its fixed rate, sub-unit, dates and act.

namespace tavimo::convert {

void ListCurrencies();

} // namespace tavimo::convert
