// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-errmon as people run it: a program whose error channel takes link
// offers reports records, and the monitor prints each one as it arrives.

#include "framework/start/framework_start.h"
#include "framework/u_error/u_error.h"
#include "framework/u_msg/error_msg.h"
#include "tests/messaging/errmon_process.h"
#include "tests/messaging/log_texts.h"
#include "tests/messaging/scenario.h"

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <string>
#include <unistd.h>

namespace tavimo {
namespace {

using test::Checks;
using test::PumpUntil;
using test::RunScenario;

TEST(ErrMon, PrintsEachRecordThatTheErrorChannelSends) {
    // Opened here, before the scenario drops to its own user, so that the
    // monitor starts whatever the permissions of the build tree.
    const int exe = open(TAVIMO_ERRMON, O_RDONLY);
    ASSERT_GE(exe, 0);
    const auto result = RunScenario(5, [exe](Checks& c) {
        TakeErrorChannelOffers();
        const auto [monitor, output] = test::StartErrMon(exe, {"--count", "2"});
        c.Expect(monitor > 0 && output >= 0, "cannot start the monitor");
        if (!test::LinkedToMonitor(c, monitor)) {
            close(output);
            test::KillChild(monitor);
            return;
        }
        TErrorRec first{};
        InitUnitError(first, "", "U_TEST");
        first.Err2File = 0;
        ReportError(0, first, 8, 2, "first failure");
        TErrorRec second = first;
        ReportError(0, second, 10, 6, "second failure");
        bool complete = false;
        const std::string printed = test::ReadToEnd(output, 10, complete);
        close(output);
        if (!complete) {
            kill(monitor, SIGKILL);
        }
        c.Expect(complete, "the monitor kept its output open:\n" + printed);
        c.Expect(test::WaitChild(monitor) == 0, "the monitor did not end after two records");
        c.Expect(printed.find("record 1") != std::string::npos &&
                     printed.find("record 2") != std::string::npos,
                 "expected two records, got:\n" + printed);
        c.Expect(printed.find("first failure") < printed.find("second failure") &&
                     printed.find("second failure") != std::string::npos,
                 "texts missing or out of order:\n" + printed);
        c.Expect(printed.find("U_TEST") != std::string::npos, "unit missing:\n" + printed);
    });
    close(exe);
    test::ExpectScenario(result);
}

std::string ReadText(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Standard output that fails at the first record: a full device, or a pipe
// whose reader has gone. The monitor says so and ends with status 1, and
// every record the program reported is kept exactly once: in the monitor's
// own log (what it had taken) or in the program's (what it sent after the
// monitor had stopped).
struct FailingOutput {
    const char* what;
    unsigned slot;
    std::function<int()> open; // the descriptor the monitor gets as standard output
};

class ErrMonOutputFails : public ::testing::TestWithParam<FailingOutput> {};

TEST_P(ErrMonOutputFails, SaysSoAndLosesNoRecord) {
    constexpr int Records = 30;
    const int exe = open(TAVIMO_ERRMON, O_RDONLY);
    ASSERT_GE(exe, 0);
    const auto result = RunScenario(GetParam().slot, [&](Checks& c) {
        TakeErrorChannelOffers();
        const int output = GetParam().open();
        const int err = open("errmon.err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        test::Launch launch;
        launch.argv = {"tavimo-errmon"};
        launch.exeFd = exe;
        launch.stdoutFd = output;
        launch.stderrFd = err;
        const pid_t monitor = test::StartProgram(launch);
        close(output);
        close(err);
        if (!test::LinkedToMonitor(c, monitor)) {
            test::KillChild(monitor);
            return;
        }
        test::ReportSenderRecords(Records);
        const int status = test::WaitChildFor(monitor, std::chrono::seconds(20));
        const std::string said = ReadText("errmon.err");
        c.Expect(status == 1, "the monitor ended with " + std::to_string(status) + ":\n" + said);
        c.Expect(said.find("cannot write to standard output") != std::string::npos,
                 "the monitor did not say that its output failed:\n" + said);
        std::map<std::string, int> kept;
        for (const char* file : {"tavimo-errmon.LOG", "SENDER.LOG"}) {
            for (const std::string& text : test::LogTexts(file)) {
                ++kept[text];
            }
        }
        for (int i = 0; i < Records; ++i) {
            const std::string text = "record " + std::to_string(i);
            c.Expect(kept[text] == 1,
                     text + " was kept " + std::to_string(kept[text]) + " times:\n" + said);
        }
        c.Expect(!test::LogTexts("tavimo-errmon.LOG").empty(),
                 "the monitor kept none of the records it had taken:\n" + said);
    });
    close(exe);
    test::ExpectScenario(result);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, ErrMonOutputFails,
    ::testing::Values(FailingOutput{"FullDevice", 50, [] { return open("/dev/full", O_WRONLY); }},
                      FailingOutput{"ClosedPipe", 51,
                                    [] {
                                        int ends[2];
                                        if (pipe(ends) != 0) {
                                            return -1;
                                        }
                                        close(ends[0]);
                                        return ends[1];
                                    }}),
    [](const auto& param) { return std::string(param.param.what); });

} // namespace
} // namespace tavimo
