// SPDX-License-Identifier: GPL-3.0-or-later
// The task list over a snapshot source the test controls: the limits of 30
// tasks and 100 threads, first-thread ids, the selection by name, the trace
// path, and a list that was never initialised.

#include "framework/u_error/error_log.h"
#include "framework/u_taskl/u_taskl.h"
#include "listed_snapshots.h"
#include "scratch_dir.h"
#include "support/scripted_dialogs.h"

#include <cstring>

namespace tavimo {
namespace {

using test::ListedSnapshots;

constexpr std::uint32_t Pid(std::size_t i) {
    return 1000 + static_cast<std::uint32_t>(i);
}
constexpr std::uint32_t MainTid(std::size_t i) {
    return 5000 + static_cast<std::uint32_t>(i);
}

// 31 processes and 101 threads:
// - processes 5 and 7 are two copies of "Twin.exe";
// - process 10 has no thread in the snapshot;
// - process 3 owns 72 more threads after its first, filling the first 100;
// - the only thread of process 29 is the 101st, beyond what the list keeps;
// - process 30 is the 31st.
void FillCrowdedSystem(ListedSnapshots& source) {
    for (std::size_t i = 0; i < 31; ++i) {
        const bool twin = i == 5 || i == 7;
        source.processes.push_back({Pid(i), twin ? "Twin.exe" : "prog" + std::to_string(i)});
    }
    for (std::size_t i = 0; i < 29; ++i) {
        if (i != 10) {
            source.threads.push_back({MainTid(i), Pid(i)});
        }
    }
    for (std::uint32_t k = 0; k < 72; ++k) {
        source.threads.push_back({6000 + k, Pid(3)});
    }
    source.threads.push_back({MainTid(29), Pid(29)});
    ASSERT_EQ(source.threads.size(), 101U);
}

class TaskListTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitUnitError(UnitErrorU_TaskL, "", "U_TaskL");
        FillCrowdedSystem(source);
        ASSERT_EQ(list.FInit(1, 0, 1), &list.ErrorRec);
        ASSERT_EQ(list.Initialized, 1);
    }

    ListedSnapshots source;
    TCTaskList list{source};
};

TEST_F(TaskListTest, KeepsThirtyTasksAndAHundredThreadsWithTheirFirstThreadIds) {
    list.PListTask();

    EXPECT_EQ(list.ThreadCount, 100);
    EXPECT_EQ(list.ThreadOverflow, 1);
    EXPECT_EQ(list.ProcessCount, 30);
    EXPECT_EQ(list.ProcessOverflow, 1);
    // The walks stop at the first entry beyond what is kept.
    EXPECT_EQ(source.threadsRead, 101);
    EXPECT_EQ(source.processesRead, 31);

    const TaskNameList& names = *list.TaskNameList_;
    ASSERT_EQ(names.size(), 30U);
    for (std::size_t i = 0; i < 30; ++i) {
        SCOPED_TRACE(i);
        const std::uint32_t expected = (i == 10 || i == 29) ? 0 : MainTid(i);
        EXPECT_EQ(list.TaskThreadIds[i], expected);
        EXPECT_EQ(list.ProcessTable[i].ThreadId, expected);
        EXPECT_EQ(list.ProcessTable[i].ExeFile, names[i]);
    }
    EXPECT_EQ(names[5], "Twin.exe");
    EXPECT_EQ(names[7], "Twin.exe");
    EXPECT_EQ(names[0], "prog0");
    EXPECT_EQ(list.ErrorRec.Code, 0);
    EXPECT_EQ(list.ErrorRec.TracePath.Length, 0);
}

TEST_F(TaskListTest, SelectsTheFirstOfEqualNamesInAnyCase) {
    for (const char* name : {"Twin.exe", "TWIN.EXE", "twin.Exe"}) {
        list.SelectedTask = 0;
        list.PSetTaskName_(name);
        EXPECT_EQ(list.SelectedTask, 5) << name;
    }
    list.PSetTaskName_("prog12");
    EXPECT_EQ(list.SelectedTask, 12);
    list.PSetTaskName_("prog30"); // the 31st task is not listed
    EXPECT_EQ(list.SelectedTask, 65535);
    list.PSetTaskName_("Twin");
    EXPECT_EQ(list.SelectedTask, 65535);
    EXPECT_EQ(list.ErrorRec.TracePath.Length, 0);
}

TEST_F(TaskListTest, OverflowFlagsAfterASmallerSnapshot) {
    list.PListTask();
    source.processes.resize(30);
    source.threads.resize(15); // main threads of processes 0-9 and 11-15
    list.PListTask();
    EXPECT_EQ(list.ProcessOverflow, 0); // each process walk starts afresh
    EXPECT_EQ(list.ThreadOverflow, 1);  // only FInit clears it
    EXPECT_EQ(list.ThreadCount, 15);
    EXPECT_EQ(list.TaskThreadIds[20], 0U); // its thread is no longer in the snapshot
    EXPECT_EQ(list.TaskThreadIds[3], MainTid(3));

    source.threads.clear(); // no thread could be read
    list.PListTask();
    EXPECT_EQ(list.ThreadCount, 0);
    for (std::size_t i = 0; i < list.ProcessCount; ++i) {
        EXPECT_EQ(list.TaskThreadIds[i], 0U) << i;
    }
}

TEST_F(TaskListTest, TheNameListIsTheSameObjectAndShowsTheLatestRefresh) {
    TaskNameList* first = list.FGetTaskNameList_();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->size(), 30U);
    source.processes = {{42, "alone"}};
    TaskNameList* second = list.FGetTaskNameList_();
    EXPECT_EQ(second, first);
    ASSERT_EQ(first->size(), 1U);
    EXPECT_EQ((*first)[0], "alone");
}

TEST_F(TaskListTest, TracePathDuringAndAfterEachOperation) {
    list.ErrorRec.TracePath.Assign("\\Caller");
    std::vector<std::string> during;
    source.onSnapshot = [&] { during.emplace_back(list.ErrorRec.TracePath.view()); };

    list.PListTask();
    list.PSetTaskName_("Twin.exe");
    ASSERT_NE(list.FGetTaskNameList_(), nullptr);
    list.PListTask_();

    const std::vector<std::string> expected = {
        "\\Caller\\PListTask\\_PListTask",
        "\\Caller\\PListTask\\_PListTask",
        "\\Caller\\_PSetTaskName\\_PListTask",
        "\\Caller\\_PSetTaskName\\_PListTask",
        "\\Caller\\_FGetTaskNameList\\_PListTask",
        "\\Caller\\_FGetTaskNameList\\_PListTask",
        "\\Caller\\_PListTask",
        "\\Caller\\_PListTask",
    };
    EXPECT_EQ(during, expected); // a thread snapshot and a process snapshot per refresh
    EXPECT_EQ(list.ErrorRec.TracePath.view(), "\\Caller");
}

TEST_F(TaskListTest, ProcessSnapshotStaysOpenUntilTheNextWalk) {
    EXPECT_EQ(list.ProcessSnapshot.get(), nullptr);
    list.PListTask();
    ToolhelpSnapshot* first = list.ProcessSnapshot.get();
    ASSERT_NE(first, nullptr);
    list.PListTask();
    EXPECT_NE(list.ProcessSnapshot.get(), nullptr);
    EXPECT_EQ(source.snapshotsTaken, 4);
}

TEST(TaskListFInit, SetsTheRecordFromTheUnitAndItsArguments) {
    InitUnitError(UnitErrorU_TaskL, "", "U_TaskL");
    ListedSnapshots source;
    TCTaskList list(source);
    EXPECT_EQ(list.Initialized, 0);
    EXPECT_EQ(list.TaskNameList_, nullptr);

    static int hooksInstalled = 0;
    PInstallMsgHookFn = [] { ++hooksInstalled; };
    list.FInit(1, 1, 1);
    EXPECT_EQ(hooksInstalled, 0);
    EXPECT_EQ(list.ErrorRec.UnitName.view(), "U_TaskL");
    EXPECT_EQ(list.ErrorRec.ProgramFile.view(), UnitErrorU_TaskL.ProgramFile.view());
    EXPECT_EQ(list.ErrorRec.ObjClass.view(), "TCTaskList");
    EXPECT_EQ(list.ErrorRec.Trace, 1);
    EXPECT_EQ(list.ErrorRec.TraceAll, 1);
    EXPECT_EQ(list.ErrorRec.Err2File, 1);
    EXPECT_EQ(list.ErrorRec.Code, 0);
    EXPECT_EQ(list.ErrorRec.TracePath.Length, 0);
    EXPECT_EQ(std::string_view(list.ErrorRec.TracePath.Chars, 6), "\\FInit");
    EXPECT_EQ(source.snapshotsTaken, 0);

    TCTaskList other(source);
    other.FInit(1, 0, 0); // Err2File 0 installs the error channel's hook
    EXPECT_EQ(hooksInstalled, 1);
    PInstallMsgHookFn = nullptr;
}

class UninitialisedTaskList : public test::ScratchDirTest {};

TEST_F(UninitialisedTaskList, EveryOperationOnlyStoresCodeThree) {
    ScriptedDialogs dialogs;
    ListedSnapshots source;
    FillCrowdedSystem(source);
    TCTaskList list(source);
    // Switches that report failures to the log, so that each report shows.
    list.ErrorRec.Trace = 1;
    list.ErrorRec.Err2File = LogToFile;
    list.ErrorRec.TracePath.Assign("\\Caller");
    list.SelectedTask = 7;

    list.PListTask();
    EXPECT_EQ(list.ErrorRec.Code, 3);
    EXPECT_EQ(list.ErrorRec.SubCode, 1);
    EXPECT_EQ(list.ErrorRec.Text.Length, 0);
    EXPECT_EQ(list.ErrorRec.TracePath.view(), "\\Caller");
    list.ErrorRec.Code = 0;
    list.PSetTaskName_("Twin.exe");
    EXPECT_EQ(list.ErrorRec.Code, 3);
    EXPECT_EQ(list.FGetTaskNameList_(), nullptr);
    list.PListTask_();

    EXPECT_EQ(list.ErrorRec.TracePath.view(), "\\Caller");
    EXPECT_EQ(list.SelectedTask, 7);
    EXPECT_EQ(list.ProcessCount, 0);
    EXPECT_EQ(source.snapshotsTaken, 0);
    const auto bytes = ReadBytes(ErrorLogName(list.ErrorRec));
    ASSERT_EQ(bytes.size(), 4U * 720);
    for (std::size_t off = 0; off < bytes.size(); off += 720) {
        TErrorRec rec;
        std::memcpy(&rec, bytes.data() + off, 720);
        EXPECT_EQ(rec.Code, 3);
        EXPECT_EQ(rec.SubCode, 1);
        EXPECT_EQ(rec.TracePath.view(), "\\Caller\\_FInitFail");
    }
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST(TaskListUnit, StartUpCreatesAndInitialisesVGTask) {
    const TPError result = InitUnitU_TaskL();
    EXPECT_EQ(result, &UnitErrorU_TaskL);
    ASSERT_NE(VGTask, nullptr);
    EXPECT_EQ(VGTask->Initialized, 1);
    EXPECT_EQ(UnitErrorU_TaskL.UnitName.view(), "U_TaskL");
    EXPECT_EQ(UnitErrorU_TaskL.Code, 0);
    EXPECT_EQ(UnitErrorU_TaskL.Trace, 1);
    EXPECT_EQ(UnitErrorU_TaskL.TraceAll, 0);
    EXPECT_EQ(UnitErrorU_TaskL.Err2File, 1);
    EXPECT_EQ(UnitErrorU_TaskL.TracePath.Length, 0);
    EXPECT_EQ(VGTask->ErrorRec.UnitName.view(), "U_TaskL");
    EXPECT_EQ(VGTask->ErrorRec.ObjClass.view(), "TCTaskList");
    EXPECT_EQ(VGTask->ErrorRec.Trace, 1);
    EXPECT_EQ(VGTask->ErrorRec.TraceAll, 0);
    EXPECT_EQ(VGTask->ErrorRec.Err2File, 1);
}

TEST(SameNameIgnoringCase, Windows1252Letters) {
    struct Case {
        std::string_view a, b;
        bool same;
    } const cases[] = {
        {"tavimo", "TAVIMO", true},
        {"Twin.exe", "twin.exe", true},
        {"\xC4rger", "\xE4RGER", true},                 // Ärger
        {"\x8A\x8C\x8E\x9F", "\x9A\x9C\x9E\xFF", true}, // Š Œ Ž Ÿ
        {"\xD7", "\xF7", false},                        // × and ÷ are no letters
        {"stra\xDF"
         "e",
         "STRASSE", false},
        {"a.exe", "a.ex", false},
        {"a-b", "ab", false},
        {"", "", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SameNameIgnoringCase(c.a, c.b), c.same) << c.a << " / " << c.b;
    }
}

} // namespace
} // namespace tavimo
