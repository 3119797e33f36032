// SPDX-License-Identifier: GPL-3.0-or-later
// tavimo-errlog run on a log with whole records and a damaged tail.

#include "framework/u_error/error_log.h"
#include "framework/u_error/u_error.h"
#include "scratch_dir.h"
#include "support/scripted_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>

namespace tavimo {
namespace {

struct ToolRun {
    int status;
    std::string out;
    std::string err;
};

class ErrlogToolTest : public test::ScratchDirTest {
protected:
    static ToolRun Tool(const std::string& args) {
        const std::string command = std::string("'") + TAVIMO_ERRLOG + "' " + args + " 2>err.txt";
        FILE* pipe = ::popen(command.c_str(), "r");
        ToolRun run{-1, {}, {}};
        if (pipe == nullptr) {
            return run;
        }
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            run.out.append(buffer, n);
        }
        const int status = ::pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        const auto err = ReadBytes("err.txt");
        run.err.assign(err.begin(), err.end());
        return run;
    }

    void WriteSampleLog() {
        ScriptedDialogs dialogs;
        TErrorRec unit{};
        TErrorRec list{};
        InitUnitError(unit, "", "U_TaskL");
        InitObjectError(unit, list, "TCTaskList", "", LogToFile);
        list.ProgramFile.Assign("CALC.EXE");
        list.Trace = 1;
        const std::uint8_t outer = EnterProc(list, "FInit");
        const std::uint8_t inner = EnterProc(list, "_PListTask");
        RestoreTrace(list, inner);
        ReportError(outer, list, 8, 2, "_TaskNameList := TStringList.Create");
        // Windows-1252 text, a control character and an overlong length byte.
        ReportError(0, list, 2, 0, "Caf\xE9 \x1B[2J");
        auto bytes = ReadBytes("CALC.LOG");
        ASSERT_EQ(bytes.size(), 1440U);
        bytes[720 + offsetof(TErrorRec, UnitName)] = 250;
        bytes.resize(1440 + 100, 0xAB); // a damaged tail
        WriteBytes("CALC.LOG", bytes);
    }
};

TEST_F(ErrlogToolTest, PrintsRecordsForPeopleAndReportsTheTail) {
    WriteSampleLog();
    const ToolRun run = Tool("CALC.LOG");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("record 1 (offset 0)\n"
                           "  code:         8\n"
                           "  sub-code:     2\n"
                           "  name:         ErrNotCreated\n"
                           "  unit:         U_TaskL\n"
                           "  class:        TCTaskList\n"
                           "  trace path:   \\FInit\n"
                           "  text:         _TaskNameList := TStringList.Create\n"
                           "  program file: CALC.EXE\n"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("_PListTask"), std::string::npos); // stale bytes are not shown
    EXPECT_NE(run.out.find("  text:         Caf\xC3\xA9 \\x1B[2J\n"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("[length byte 250 exceeds 100]"), std::string::npos);
    EXPECT_NE(run.err.find("damaged tail of 100 bytes at offset 1440"), std::string::npos)
        << run.err;
}

TEST_F(ErrlogToolTest, PrintsJsonLines) {
    WriteSampleLog();
    const ToolRun run = Tool("CALC.LOG --json");
    EXPECT_EQ(run.status, 3);
    const std::size_t firstEnd = run.out.find('\n');
    ASSERT_NE(firstEnd, std::string::npos);
    EXPECT_EQ(
        run.out.substr(0, firstEnd),
        R"({"record":1,"offset":0,"trace":1,"trace_all":0,"err2file":1,"code":8,"sub_code":2,)"
        R"("code_name":"ErrNotCreated","unit":"U_TaskL","class":"TCTaskList","trace_path":"\\FInit",)"
        R"("text":"_TaskNameList := TStringList.Create","program_file":"CALC.EXE",)"
        R"("unit_label":"","object_label":""})");
    const std::string second = run.out.substr(firstEnd + 1);
    EXPECT_NE(second.find(R"("text":"Café \u001B[2J")"), std::string::npos) << second;
    EXPECT_NE(second.find(R"("code_name":"ErrExceptionCaught")"), std::string::npos) << second;
    EXPECT_NE(second.find(R"("damaged":true)"), std::string::npos);
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2);
}

TEST_F(ErrlogToolTest, WholeFilesEmptyFilesAndMissingFiles) {
    WriteBytes("EMPTY.LOG", {});
    EXPECT_EQ(Tool("EMPTY.LOG").status, 0);
    WriteBytes("SHORT.LOG", std::vector<unsigned char>(719, 0xFF));
    const ToolRun shortRun = Tool("SHORT.LOG --json");
    EXPECT_EQ(shortRun.status, 3);
    EXPECT_TRUE(shortRun.out.empty());
    const ToolRun missing = Tool("NONE.LOG");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.err.find("cannot read NONE.LOG"), std::string::npos);
    EXPECT_EQ(Tool("").status, 2);
    EXPECT_EQ(Tool("--bogus X.LOG").status, 2);
}

// Output that cannot be written is a failure, never a silent success.
TEST_F(ErrlogToolTest, OutputThatCannotBeWrittenFails) {
    WriteSampleLog();
    auto whole = ReadBytes("CALC.LOG");
    whole.resize(1440);
    WriteBytes("WHOLE.LOG", whole);
    for (const char* redirect : {">/dev/full", ">&-"}) {
        for (const char* args : {"WHOLE.LOG", "WHOLE.LOG --json", "CALC.LOG", "--help"}) {
            SCOPED_TRACE(std::string(args) + " " + redirect);
            const std::string command =
                std::string("'") + TAVIMO_ERRLOG + "' " + args + " " + redirect + " 2>err.txt";
            const int status = std::system(command.c_str());
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 1);
            const auto err = ReadBytes("err.txt");
            EXPECT_NE(std::string(err.begin(), err.end()).find("cannot write"), std::string::npos);
        }
    }
}

} // namespace
} // namespace tavimo
