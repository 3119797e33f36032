// tavimo-errmon as people run it: a program whose error channel takes link
// offers reports records, and the monitor prints each one as it arrives.

#include "framework/u_error/u_error.h"
#include "framework/u_msg/error_msg.h"
#include "tests/messaging/errmon_process.h"
#include "tests/messaging/scenario.h"

#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace tavimo {
namespace {

using testing::Checks;
using testing::PumpUntil;
using testing::RunScenario;

TEST(ErrMon, PrintsEachRecordThatTheErrorChannelSends) {
    // Opened here, before the scenario drops to its own user, so that the
    // monitor starts whatever the permissions of the build tree.
    const int exe = open(TAVIMO_ERRMON, O_RDONLY);
    ASSERT_GE(exe, 0);
    const auto result = RunScenario(5, [exe](Checks& c) {
        OpenApplicationQueue();
        MsgHookEnabled = true;
        PInstallMsgHook();
        const auto [monitor, output] = testing::StartErrMon(exe, {"--count", "2"});
        c.Expect(monitor > 0 && output >= 0, "cannot start the monitor");
        PumpUntil([] { return ErrorChannelMsg->Linked; });
        c.Expect(ErrorChannelMsg->Linked &&
                     ErrorChannelMsg->ReceiverThread == static_cast<std::uint32_t>(monitor),
                 "the error channel did not link to the monitor");
        if (!ErrorChannelMsg->Linked) {
            close(output);
            testing::KillChild(monitor);
            return;
        }
        TErrorRec first{};
        InitUnitError(first, "", "U_TEST");
        first.Err2File = 0;
        ReportError(0, first, 8, 2, "first failure");
        TErrorRec second = first;
        ReportError(0, second, 10, 6, "second failure");
        bool complete = false;
        const std::string printed = testing::ReadToEnd(output, 10, complete);
        close(output);
        if (!complete) {
            kill(monitor, SIGKILL);
        }
        c.Expect(complete, "the monitor kept its output open:\n" + printed);
        c.Expect(testing::WaitChild(monitor) == 0, "the monitor did not end after two records");
        c.Expect(printed.find("record 1") != std::string::npos &&
                     printed.find("record 2") != std::string::npos,
                 "expected two records, got:\n" + printed);
        c.Expect(printed.find("first failure") < printed.find("second failure") &&
                     printed.find("second failure") != std::string::npos,
                 "texts missing or out of order:\n" + printed);
        c.Expect(printed.find("U_TEST") != std::string::npos, "unit missing:\n" + printed);
    });
    close(exe);
    testing::ExpectScenario(result);
}

} // namespace
} // namespace tavimo
