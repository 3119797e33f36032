// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The window's rule for the rows of a file (--window-rule): each amount read
// exactly, then converted and written as the window shows it, with at most
// decimals + 4 significant digits.

#include "converter/batch/batch_job.h"
#include "converter/conversion/directions.h"

namespace tavimo::convert {

class WindowRuleConverter : public batch::AmountConverter {
public:
    WindowRuleConverter(CurrencySide from, CurrencySide to, int decimals, char inputDecimal,
                        char outputDecimal)
        : from_(std::move(from)), to_(std::move(to)), decimals_(decimals),
          inputDecimal_(inputDecimal), outputDecimal_(outputDecimal) {}
    bool Convert(std::string_view amount, char* out, std::size_t& length,
                 std::string& error) override;

private:
    CurrencySide from_;
    CurrencySide to_;
    int decimals_;
    char inputDecimal_;
    char outputDecimal_;
};

} // namespace tavimo::convert
