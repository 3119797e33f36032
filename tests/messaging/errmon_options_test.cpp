// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-errmon's options: numbers out of range, signed or not numbers at all
// are refused with the usage text, before anything is opened or offered.

#include "support/child_process.h"
#include "tests/messaging/errmon_run.h"

#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <vector>

namespace tavimo {
namespace {

using test::ErrmonRun;
using test::RunErrmon;

struct BadOption {
    std::vector<std::string> args;
};

void PrintTo(const BadOption& option, std::ostream* out) {
    for (const std::string& arg : option.args) {
        *out << " '" << arg << "'";
    }
}

// Under a user of its own when root, so that a monitor that does start makes
// its offer to no one else's programs.
int MonitorUser() {
    return geteuid() == 0 ? 47021 : -1;
}

class ErrMonBadOption : public ::testing::TestWithParam<BadOption> {};

TEST_P(ErrMonBadOption, IsAUsageErrorAtOnce) {
    const ErrmonRun run = RunErrmon(GetParam().args, MonitorUser(), true);
    ASSERT_TRUE(run.ended) << "the monitor ran on:\n" << run.err;
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_NE(run.err.find("bad argument"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("usage: tavimo-errmon"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("receiving on channel 2"), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Values, ErrMonBadOption,
    ::testing::Values(BadOption{{"--reoffer", "9223372036854775"}},
                      BadOption{{"--reoffer", "99999999999999999999999"}},
                      BadOption{{"--reoffer", "86401"}}, BadOption{{"--reoffer", "0"}},
                      BadOption{{"--reoffer", "-5"}}, BadOption{{"--reoffer", "+5"}},
                      BadOption{{"--reoffer", " 5"}}, BadOption{{"--reoffer", "5s"}},
                      BadOption{{"--reoffer", ""}}, BadOption{{"--reoffer"}},
                      BadOption{{"--count", "2147483648"}},
                      BadOption{{"--count", "9223372036854775808"}}, BadOption{{"--count", "-1"}},
                      BadOption{{"--count", "x"}}));

TEST(ErrMonOptions, LargestValuesInRangeAreAccepted) {
    const ErrmonRun run =
        RunErrmon({"--reoffer", "86400", "--count", "2147483647"}, MonitorUser(), true);
    ASSERT_TRUE(run.ended) << run.err;
    EXPECT_NE(run.err.find("receiving on channel 2"), std::string::npos) << run.err;
    EXPECT_EQ(run.exitCode, 0) << run.err; // stopped by SIGTERM
}

} // namespace
} // namespace tavimo
