// SPDX-License-Identifier: GPL-3.0-or-later
// The audit's likely causes: each usual mistake planted in one result.

#include "converter/regulation/amount_text.h"
#include "converter/regulation/audit_causes.h"
#include "converter/regulation/legal_currencies.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tavimo::regulation {
namespace {

struct Planted {
    const char* Amount;
    const char* From;
    const char* To;
    const char* Given; // a wrong result, made by the mistake below
    const char* Cause; // the start of the cause named
};

void PrintTo(const Planted& c, std::ostream* os) {
    *os << c.Amount << " " << c.From << " -> " << c.To << " given " << c.Given;
}

class AuditCauses : public testing::TestWithParam<Planted> {};

TEST_P(AuditCauses, NameTheMistakeThatGivesTheResult) {
    const Planted& p = GetParam();
    ExactAmount amount;
    ExactAmount given;
    ASSERT_EQ(ParseAmount(p.Amount, '.', amount), AmountError::None);
    ASSERT_EQ(ParseAmount(p.Given, '.', given), AmountError::None);
    const LegalCurrency& to = *FindLegalCurrency(p.To);
    const Conversion legal = LegalConversion(*FindLegalCurrency(p.From), to, to.MinorUnits);
    const std::optional<Int128> correct = Convert(amount, legal);
    ASSERT_TRUE(correct.has_value());
    ASSERT_FALSE(SameValue(given, *correct, to.MinorUnits)) << "the planted value is correct";
    const std::string cause = LikelyCause(amount, legal, given);
    if (*p.Cause == '\0') {
        EXPECT_EQ(cause, "") << "no known mistake gives this value";
    } else {
        EXPECT_EQ(cause.rfind(p.Cause, 0), 0u) << cause;
    }
}

INSTANTIATE_TEST_SUITE_P(
    EachCause, AuditCauses,
    testing::Values(
        Planted{"202466.34", "DEM", "EUR", "103519.39", "rounded down"},
        Planted{"871916.28", "EUR", "DEM", "1705320.01", "rounded down"},
        Planted{"409312.41", "DEM", "FRF", "1372774.42", "rounded down"},
        Planted{"10.79", "LTL", "EUR", "3.12", "a half rounded to even"},
        Planted{"722981.04", "DEM", "EUR", "369654.42", "inverse rate 0.511292"},
        Planted{"560190.29", "EUR", "DEM", "1095636.72", "inverse rate 0.511292"},
        Planted{"493700.99", "DEM", "FRF", "1655801.86", "inverse rate"},
        Planted{"935428.46", "DEM", "EUR", "478480.03", "rate cut to 4 figures (1.955)"},
        Planted{"841955.17", "EUR", "DEM", "1646022.36", "rate cut to 4 figures (1.955)"},
        Planted{"100000", "DEM", "EUR", "51129.97", "rate rounded to 5 figures (1.9558)"},
        Planted{"507889.03", "DEM", "FRF", "1703386.11", "euro value rounded to 3 decimals"},
        Planted{"182962.94", "DEM", "FRF", "613631.18", "euro value rounded to cents"},
        Planted{"327790.53", "DEM", "FRF", "1099360.27",
                "no triangulation: a direct rate of 3.35385"},
        Planted{"100000", "DEM", "EUR", "51129.188", "not rounded to the sub-unit"},
        Planted{"100000", "DEM", "EUR", "51000.00", ""}));

TEST(AuditCauses, ARoundedEuroIsNoMistakeWhenTheCheckUsesIt) {
    ExactAmount amount;
    ExactAmount given;
    ASSERT_EQ(ParseAmount("507889.03", '.', amount), AmountError::None);
    ASSERT_EQ(ParseAmount("1703386.11", '.', given), AmountError::None);
    const LegalCurrency& to = *FindLegalCurrency("FRF");
    const Conversion byThree = LegalConversion(*FindLegalCurrency("DEM"), to, 2, 3);
    EXPECT_TRUE(SameValue(given, *Convert(amount, byThree), 2));
}

} // namespace
} // namespace tavimo::regulation
