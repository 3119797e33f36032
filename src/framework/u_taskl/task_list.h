// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// TCTaskList: a snapshot of the running tasks (processes) and threads. For up
// to 30 tasks it keeps the executable name and the id of the task's first
// thread among the first 100 threads of the snapshot, so that a thread
// message can be posted to every running task. Every operation is traced in
// the list's own error record.

#include "framework/u_error/u_error.h"
#include "platform/text/short_string.h"
#include "platform/toolhelp/toolhelp.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tavimo {

// The executable names of the listed tasks, in walk order; unsorted, equal
// names allowed.
using TaskNameList = std::vector<ShortString>;

// What FirstTask and NextTask give for one task.
struct TaskEntry {
    std::uint32_t ThreadId = 0; // its first thread in ThreadTable, or 0
    ShortString ExeFile;        // executable name, cut to 255 characters
};

class TCTaskList {
public:
    static constexpr std::size_t MaxTasks = 30;
    static constexpr std::size_t MaxThreads = 100;
    static constexpr std::uint16_t NoTask = 65535;

    // A list over the system's snapshots.
    TCTaskList();
    // A list over another snapshot source (not owned; must outlive the list).
    explicit TCTaskList(SnapshotSource& source);
    ~TCTaskList();
    TCTaskList(const TCTaskList&) = delete;
    TCTaskList& operator=(const TCTaskList&) = delete;

    TPError FInit(std::uint8_t trace, std::uint8_t traceAll, std::uint8_t err2File);
    // Refreshes the list.
    void PListTask();
    // Refreshes the list and gives the name list itself (the same object on
    // every call; owned by the list), or nullptr when not initialised.
    TaskNameList* FGetTaskNameList_();
    // Refreshes the list and sets SelectedTask to the index of the first name
    // equal to `name` when case is ignored, or NoTask.
    void PSetTaskName_(std::string_view name);
    // The refresh itself.
    void PListTask_();
    // True, after storing ErrNotInitialised, when the list is not initialised.
    bool FInitFail_();
    bool FirstTask(TaskEntry& entry);
    bool NextTask(TaskEntry& entry);

    std::uint8_t Initialized = 0;
    TErrorRec ErrorRec{}; // the list's object record
    std::uint8_t ProcessOverflow = 0;
    std::uint8_t ProcessCount = 0;
    std::uint16_t ThreadCount = 0;
    std::uint8_t ThreadOverflow = 0;
    std::unique_ptr<TaskNameList> TaskNameList_;
    std::array<TaskEntry, MaxTasks> ProcessTable{};
    std::array<ToolhelpThread, MaxThreads> ThreadTable{};
    std::array<std::uint32_t, MaxTasks> TaskThreadIds{};
    std::uint16_t SelectedTask = 0;
    ToolhelpProcess ProcessEntry{};
    SnapshotHandle ProcessSnapshot; // open from one process walk to the next

private:
    void FillEntry(TaskEntry& entry) const;
    void StoreTask(std::size_t index, const TaskEntry& entry);

    SnapshotSource& source_;
};

// Equality of two names when case is ignored, for the names the task list
// meets: ASCII letters and the Windows-1252 letters that have a capital
// (including Š, Œ, Ž and Ÿ) compare equal to their capitals. Linguistic
// equivalences beyond case (ligatures, accents) are not made.
bool SameNameIgnoringCase(std::string_view a, std::string_view b);

} // namespace tavimo
