// SPDX-License-Identifier: GPL-3.0-or-later
// The core against an exact reference that shares none of its code: a small
// Python model on decimal arithmetic (regulation_reference.py), over a table
// of generated cases: every currency pair, amounts of 1 to 20 digits with 0
// to 6 decimals, both signs, exact and rounded euros between currencies,
// and amounts placed on and next to exact halves.

#include "converter/regulation/amount_text.h"
#include "converter/regulation/legal_currencies.h"
#include "converter/regulation/regulation_rule.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace tavimo::regulation {
namespace {

// units / 10^scale as decimal text.
std::string WithDecimals(std::uint64_t units, int scale) {
    std::string digits = std::to_string(units);
    const auto width = static_cast<std::size_t>(scale) + 1;
    if (digits.size() < width) {
        digits = std::string(width - digits.size(), '0') + digits;
    }
    const std::size_t point = digits.size() - static_cast<std::size_t>(scale);
    return digits.substr(0, point) + "." + digits.substr(point);
}

struct Generated {
    std::string Amount;
    const LegalCurrency* From;
    const LegalCurrency* To;
    int EuroDecimals;
};

std::vector<Generated> GenerateCases() {
    std::vector<const LegalCurrency*> all{&Euro()};
    for (const LegalCurrency& currency : LegacyCurrencies()) {
        all.push_back(&currency);
    }
    std::mt19937_64 random(20260101);
    std::vector<Generated> cases;
    auto digits = [&](int count) {
        std::string text;
        for (int i = 0; i < count; ++i) {
            text += static_cast<char>('0' + random() % 10);
        }
        return text;
    };
    for (const LegalCurrency* from : all) {
        for (const LegalCurrency* to : all) {
            for (int n = 0; n < 40; ++n) {
                const int length = 1 + static_cast<int>(random() % 20);
                const int decimals = static_cast<int>(random() % 7) % (length + 1);
                const std::string drawn = digits(length);
                const std::size_t point = drawn.size() - static_cast<std::size_t>(decimals);
                std::string amount = random() % 4 == 0 ? "-" : "";
                amount += decimals > 0 ? drawn.substr(0, point) + "." + drawn.substr(point) : drawn;
                const int euroDecimals =
                    random() % 2 == 0 ? -1 : 3 + static_cast<int>(random() % 4);
                cases.push_back({amount, from, to, euroDecimals});
            }
        }
        // On a half and next to it: k * rate / 200 units of the currency is
        // k half-cents of a euro exactly; one unit in the next decimal more or
        // less lies just above or below.
        if (from != &Euro()) {
            for (const std::uint64_t k : {1u, 3u, 999u, 123457u}) {
                const std::uint64_t half = from->RateDigits * k * 5;
                const int scale = from->RateScale + 3;
                for (const std::uint64_t units : {half * 10 - 1, half * 10, half * 10 + 1}) {
                    cases.push_back({WithDecimals(units, scale + 1), from, &Euro(), -1});
                    std::string credit = "-";
                    credit += WithDecimals(units, scale + 1);
                    cases.push_back({credit, from, &Euro(), -1});
                }
            }
        }
    }
    return cases;
}

TEST(Reference, EveryGeneratedCaseMatchesThePythonDecimalModel) {
    const std::vector<Generated> cases = GenerateCases();
    test::TempDir dir("tavimo-reference");
    {
        std::ofstream input(dir / "cases.txt");
        for (const Generated& c : cases) {
            input << c.Amount << ' ' << c.From->Code << ' ' << c.To->Code << ' ' << c.EuroDecimals
                  << '\n';
        }
    }
    const std::string command = "python3 '" REFERENCE_MODEL "' < '" + (dir / "cases.txt").string() +
                                "' > '" + (dir / "expected.txt").string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;

    std::ifstream expected(dir / "expected.txt");
    std::size_t checked = 0;
    for (const Generated& c : cases) {
        std::string reference;
        ASSERT_TRUE(std::getline(expected, reference)) << "the model gave fewer lines";
        ExactAmount amount;
        ASSERT_EQ(ParseAmount(c.Amount, '.', amount), AmountError::None) << c.Amount;
        const std::optional<Int128> units =
            Convert(amount, LegalConversion(*c.From, *c.To, c.To->MinorUnits, c.EuroDecimals));
        ASSERT_TRUE(units.has_value()) << c.Amount;
        char text[MaxFormattedSize];
        const std::string ours(text, FormatAmount(*units, c.To->MinorUnits, {}, text));
        EXPECT_EQ(ours, reference) << c.Amount << ' ' << c.From->Code << " -> " << c.To->Code
                                   << " euro decimals " << c.EuroDecimals;
        ++checked;
    }
    EXPECT_EQ(checked, cases.size());
}

} // namespace
} // namespace tavimo::regulation
