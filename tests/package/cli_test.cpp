// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-convert through its real command line, under a German and the C
// locale: the window's cases give the window's texts, bad input gives the
// window's messages and a non-zero exit status.

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <locale.h>
#include <string>
#include <vector>

namespace {

struct Result {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs tavimo-convert with `args` and LC_ALL=`locale`, other locale variables
// removed from the environment.
Result Convert(const std::string& locale, std::vector<std::string> args) {
    const tavimo::test::ProgramResult run = tavimo::test::RunProgram(
        TAVIMO_CONVERT, std::move(args), tavimo::test::EnvironmentWithLocale(locale));
    if (run.Status < 0) {
        ADD_FAILURE() << run.Err;
    }
    return {run.Status, run.Out, run.Err};
}

bool HaveGermanLocale() {
    locale_t german = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(0));
    if (german == static_cast<locale_t>(0)) {
        return false;
    }
    freelocale(german);
    return true;
}

// A case written with "," as the separator; under the C locale every "," of
// the amount and of the expected text becomes ".".
struct Case {
    std::vector<std::string> args; // the amount first
    std::string shown;
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // The conversion values themselves are the conversion library's table;
        // these rows show that the options reach it. Deutsche Mark by default.
        {{"100", "--from", "Deutsche Mark", "--euro", "--decimals", "2"}, "51,13"},
        {{"100"}, "51,13"},
        {{"100", "--decimals", "0"}, "51"},
        {{"10000000"}, "5,11292E6"},
        {{"100", "--from", "EUR", "--to", "DEM"}, "195,58"},
        {{"100", "--from", "EUR"}, "195,58"},
        {{"100", "--to", "Francs FRANCAIS", "--decimals", "3"}, "335,385"},
        // Another main currency.
        {{"1000", "--from", "FRF", "--decimals", "4"}, "152,4490"},
        {{"1234567", "--from", "EUR", "--to", "FRF"}, "8,09823E6"},
        // Names in any letter case, ISO codes, the "--opt=value" form.
        {{"100", "--from", "deutsche mark", "--to", "eur"}, "51,13"},
        {{"100", "--from=dem", "--to=euro"}, "51,13"},
        {{"1000", "--from", "francs luxembourg"}, "24,79"},
        {{"1", "--from", "EUR", "--to", "IEP", "--decimals", "6"}, "0,787564"},
        // Amounts that the window gets only by pasting.
        {{"-100"}, "-51,13"},
        {{"--", "-100"}, "-51,13"},
        {{" 1E2 "}, "51,13"},
        // An applied rate of one's own.
        {{"100", "--rate", "2"}, "50,00"},
        {{"100", "--rate", "0", "--from", "EUR"}, "0,00"},
    };
    return cases;
}

std::string InLocale(std::string text, char separator) {
    for (char& c : text) {
        if (c == ',') {
            c = separator;
        }
    }
    return text;
}

class CliLocale : public testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        if (std::string(GetParam()) != "C" && !HaveGermanLocale()) {
            GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated (scripts/install-deps does)";
        }
    }
    std::string Locale() const { return GetParam(); }
    char Separator() const { return Locale() == "C" ? '.' : ','; }
};

TEST_P(CliLocale, ShowsTheWindowsTextForEachCase) {
    for (const Case& c : Cases()) {
        std::vector<std::string> args = c.args;
        for (std::string& a : args) {
            // Only amounts and rates carry a separator; currency names have none.
            if (!a.empty() && a.find_first_of("0123456789,") != std::string::npos &&
                a.find_first_not_of("0123456789,E- ") == std::string::npos) {
                a = InLocale(a, Separator());
            }
        }
        const Result r = Convert(Locale(), args);
        SCOPED_TRACE(testing::PrintToString(args));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, InLocale(c.shown, Separator()) + "\n");
        EXPECT_EQ(r.err, "");
    }
}

TEST_P(CliLocale, TheOtherSeparatorIsRefusedWithTheWindowsMessage) {
    const std::string other = Locale() == "C" ? "1,5" : "1.5";
    const Result r = Convert(Locale(), {other});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavimo-convert: '" + other + "' is not a valid floating point value.\n");
}

TEST_P(CliLocale, ErrorsGiveTheWindowsMessagesAndStatusOne) {
    const std::string sep(1, Separator());
    const struct {
        std::vector<std::string> args;
        std::string message;
    } errors[] = {
        {{"1" + sep + "2" + sep},
         "'1" + sep + "2" + sep + "' is not a valid floating point value."},
        {{"12a"}, "'12a' is not a valid floating point value."},
        {{"1 000"}, "'1 000' is not a valid floating point value."},
        {{"-"}, "'-' is not a valid floating point value."},
        // Text outside ASCII comes back as it was given.
        {{"1€"}, "'1€' is not a valid floating point value."},
        {{"100", "--rate", "0"}, "Floating point division by zero."},
        {{"0", "--rate", "0"}, "Invalid floating point operation."},
        {{"1E4931", "--from", "EUR", "--to", "ITL"}, "Floating point overflow."},
        {{"100", "--rate", "abc"}, "ERROR in Rate !"},
        {{"100", "--rate", "1E39"}, "ERROR in Rate !"},
    };
    for (const auto& e : errors) {
        SCOPED_TRACE(testing::PrintToString(e.args));
        const Result r = Convert(Locale(), e.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tavimo-convert: " + e.message + "\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Locales, CliLocale, testing::Values("de_DE.UTF-8", "C"),
                         [](const testing::TestParamInfo<const char*>& param) {
                             return std::string(param.param) == "C" ? std::string("C")
                                                                    : std::string("German");
                         });

TEST(Cli, WrongUsageGivesStatusTwoAndAHint) {
    const std::vector<std::vector<std::string>> usages = {
        {},
        {""},
        {"100", "200"},
        {"100", "--from", "Dollar"},
        {"100", "--to", "XYZ"},
        {"100", "--decimals", "13"},
        {"100", "--decimals", "-1"},
        {"100", "--decimals", "two"},
        {"100", "--from"},
        {"100", "--frobnicate"},
        {"100", "--from", "EUR", "--euro", "--rate", "2"},
    };
    for (const auto& args : usages) {
        SCOPED_TRACE(testing::PrintToString(args));
        const Result r = Convert("C", args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("Try 'tavimo-convert --help'."), std::string::npos) << r.err;
    }
}

TEST(Cli, HelpListAndVersion) {
    const Result help = Convert("C", {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: tavimo-convert AMOUNT", 0), 0u) << help.out;
    EXPECT_NE(help.out.find("--decimals N"), std::string::npos);

    const Result list = Convert("de_DE.UTF-8", {"--list"});
    EXPECT_EQ(list.status, 0);
    // Every rate exactly as fixed, with the locale's separator: all six figures.
    EXPECT_NE(list.out.find("\nDEM   1,95583        2         1998-12-31  1999-01-01  "
                            "Council Regulation (EC) No 2866/98    German mark\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("\nIEP   0,787564       2"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\nITL   1936,27        0"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("\nBGN   1,95583        2         2025-07-08  2026-01-01  "
                            "Council Regulation (EU) 2025/1409     Bulgarian lev\n"),
              std::string::npos)
        << list.out;

    const Result version = Convert("C", {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out.rfind("tavimo-convert ", 0), 0u);
}

} // namespace
