// SPDX-License-Identifier: GPL-3.0-or-later
// The reporting decision of ReportError as one table: the record's switches,
// the outcome code and the state of the error channel decide whether the
// record goes nowhere, to the log file or through the channel.

#include "fake_channel.h"
#include "framework/u_error/error_log.h"
#include "framework/u_error/u_error.h"
#include "scratch_dir.h"
#include "support/scripted_dialogs.h"

#include <cstring>
#include <ostream>
#include <sstream>

namespace tavimo {
namespace {

enum class Channel { Linked, Absent, Unlinked, NoSlot, SendFails };
enum class Dest { None, File, Channel, ChannelThenFile };

struct Case {
    std::uint8_t trace;
    std::uint8_t traceAll;
    std::uint8_t code;
    std::uint8_t err2File;
    Channel channel;
    Dest expected;
};

std::ostream& operator<<(std::ostream& os, const Case& c) {
    return os << "Trace " << int(c.trace) << " TraceAll " << int(c.traceAll) << " code "
              << int(c.code) << " Err2File " << int(c.err2File) << " channel " << int(c.channel);
}

constexpr Case kCases[] = {
    // Trace x TraceAll x code x Err2File, with a linked channel that works.
    {0, 0, 0, 1, Channel::Linked, Dest::None},
    {0, 0, 0, 0, Channel::Linked, Dest::None},
    {0, 0, 8, 1, Channel::Linked, Dest::None},
    {0, 0, 8, 0, Channel::Linked, Dest::None},
    {0, 1, 0, 1, Channel::Linked, Dest::None},
    {0, 1, 0, 0, Channel::Linked, Dest::None},
    {0, 1, 8, 1, Channel::Linked, Dest::None},
    {0, 1, 8, 0, Channel::Linked, Dest::None},
    {1, 0, 0, 1, Channel::Linked, Dest::None},
    {1, 0, 0, 0, Channel::Linked, Dest::None},
    {1, 0, 8, 1, Channel::Linked, Dest::File}, // LogToFile wins over a linked channel
    {1, 0, 8, 0, Channel::Linked, Dest::Channel},
    {1, 1, 0, 1, Channel::Linked, Dest::File},
    {1, 1, 0, 0, Channel::Linked, Dest::Channel},
    {1, 1, 8, 1, Channel::Linked, Dest::File},
    {1, 1, 8, 0, Channel::Linked, Dest::Channel},
    // Only the lowest bit of TraceAll counts; any Trace other than 0 reports.
    {1, 2, 0, 1, Channel::Linked, Dest::None},
    {1, 3, 0, 1, Channel::Linked, Dest::File},
    {7, 0, 8, 1, Channel::Linked, Dest::File},
    // Err2File other than 1: the channel when it can carry the record, else the file.
    {1, 0, 8, 2, Channel::Linked, Dest::Channel},
    {1, 0, 8, 0, Channel::Absent, Dest::File}, // units that start before the channel exists
    {1, 0, 8, 2, Channel::Unlinked, Dest::File},
    {1, 0, 8, 0, Channel::NoSlot, Dest::File},
    {1, 0, 8, 0, Channel::SendFails, Dest::ChannelThenFile},
    {1, 0, 0, 0, Channel::Unlinked, Dest::None},
};

class ReportErrorTable : public test::ScratchDirTest, public ::testing::WithParamInterface<Case> {};

TEST_P(ReportErrorTable, RoutesStoresAndRestores) {
    const Case c = GetParam();
    ScriptedDialogs dialogs;
    test::FakeChannel fake;
    fake.linked = c.channel != Channel::Unlinked;
    fake.slotFree = c.channel != Channel::NoSlot;
    fake.sendOk = c.channel != Channel::SendFails;
    test::ChannelScope scope(c.channel == Channel::Absent ? nullptr : &fake);

    TErrorRec rec{};
    InitUnitError(rec, "", "U_TaskL");
    rec.Trace = c.trace;
    rec.TraceAll = c.traceAll;
    rec.Err2File = c.err2File;
    EnterProc(rec, "PListTask");
    const std::uint8_t prev = EnterProc(rec, "_PListTask");
    ASSERT_EQ(prev, 10);

    const TPError result = ReportError(prev, rec, c.code, 513, "statement that failed");

    EXPECT_EQ(result, &rec);
    EXPECT_EQ(rec.Code, c.code);
    EXPECT_EQ(rec.SubCode, 513);
    EXPECT_EQ(rec.Text.view(), "statement that failed");
    EXPECT_EQ(rec.TracePath.view(), "\\PListTask");

    // What was written or sent carries the trace path of the step that ended.
    TErrorRec reported = rec;
    reported.TracePath.Length = 21;

    const bool toChannel = c.expected == Dest::Channel || c.expected == Dest::ChannelThenFile;
    const bool toFile = c.expected == Dest::File || c.expected == Dest::ChannelThenFile;
    EXPECT_EQ(fake.sends, toChannel ? 1 : 0);
    if (toChannel) {
        EXPECT_EQ(std::memcmp(fake.slot.data(), &reported, 720), 0);
    }
    const std::string log = ErrorLogName(rec);
    ASSERT_EQ(std::filesystem::exists(log), toFile);
    if (toFile) {
        const auto bytes = ReadBytes(log);
        ASSERT_EQ(bytes.size(), 720U);
        EXPECT_EQ(std::memcmp(bytes.data(), &reported, 720), 0);
    }
    if (c.channel == Channel::Unlinked || c.channel == Channel::Absent) {
        EXPECT_EQ(fake.slotsGiven, 0); // an unlinked channel is never asked for a slot
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    static constexpr const char* channels[] = {"Linked", "Absent", "Unlinked", "NoSlot",
                                               "SendFails"};
    std::ostringstream name;
    name << "T" << int(c.trace) << "_All" << int(c.traceAll) << "_Code" << int(c.code) << "_ToFile"
         << int(c.err2File) << "_" << channels[static_cast<int>(c.channel)];
    return name.str();
}

INSTANTIATE_TEST_SUITE_P(Decisions, ReportErrorTable, ::testing::ValuesIn(kCases), CaseName);

} // namespace
} // namespace tavimo
