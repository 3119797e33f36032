// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-errmon's command line: argument lists and the options or the error
// they give.

#include "command_line.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace tavimo::errmon {
namespace {

struct Case {
    std::vector<const char*> args;
    Options options;   // when accepted
    std::string error; // empty: accepted
};

Options With(bool json, bool journal, long count, long reoffer, bool help = false) {
    Options options;
    options.Json = json;
    options.Journal = journal;
    options.Count = count;
    options.Reoffer = reoffer;
    options.Help = help;
    return options;
}

std::string Shown(const std::vector<const char*>& args) {
    std::string text;
    for (const char* arg : args) {
        text += " '" + std::string(arg) + "'";
    }
    return text;
}

TEST(ErrmonCommandLine, GivesTheOptionsOrTheWrongArgument) {
    const Case cases[] = {
        {{}, With(false, false, 0, 0), ""},
        {{"--json"}, With(true, false, 0, 0), ""},
        {{"--journal", "--json"}, With(true, true, 0, 0), ""},
        {{"--count", "5", "--reoffer", "60"}, With(false, false, 5, 60), ""},
        {{"--reoffer", "86400", "--count", "2147483647"},
         With(false, false, 2147483647, 86400),
         ""},
        {{"--count", "5", "--count", "007"}, With(false, false, 7, 0), ""},
        // Help ends the reading: what follows it is not looked at.
        {{"--json", "-h", "--bogus"}, With(true, false, 0, 0, true), ""},
        {{"--help"}, With(false, false, 0, 0, true), ""},
        {{"--verbose"}, {}, "bad argument --verbose"},
        {{"--json", "records"}, {}, "bad argument records"},
        {{"-j"}, {}, "bad argument -j"},
        // A number out of range, signed, with blanks or other characters, or
        // missing, makes its option the wrong argument.
        {{"--count"}, {}, "bad argument --count"},
        {{"--count", "--json"}, {}, "bad argument --count"},
        {{"--count", "0"}, {}, "bad argument --count"},
        {{"--count", "2147483648"}, {}, "bad argument --count"},
        {{"--count", "99999999999999999999999"}, {}, "bad argument --count"},
        {{"--reoffer", "86401"}, {}, "bad argument --reoffer"},
        {{"--reoffer", "-5"}, {}, "bad argument --reoffer"},
        {{"--reoffer", "+5"}, {}, "bad argument --reoffer"},
        {{"--reoffer", " 5"}, {}, "bad argument --reoffer"},
        {{"--reoffer", "5s"}, {}, "bad argument --reoffer"},
        {{"--reoffer", ""}, {}, "bad argument --reoffer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Shown(c.args));
        std::vector<const char*> argv{"tavimo-errmon"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        Options options;
        std::string error;
        const bool accepted =
            ParseCommandLine(static_cast<int>(argv.size()), argv.data(), options, error);
        if (!c.error.empty()) {
            EXPECT_FALSE(accepted);
            EXPECT_EQ(error, c.error);
            continue;
        }
        ASSERT_TRUE(accepted) << error;
        EXPECT_EQ(options.Help, c.options.Help);
        EXPECT_EQ(options.Json, c.options.Json);
        EXPECT_EQ(options.Journal, c.options.Journal);
        EXPECT_EQ(options.Count, c.options.Count);
        EXPECT_EQ(options.Reoffer, c.options.Reoffer);
    }
}

} // namespace
} // namespace tavimo::errmon
