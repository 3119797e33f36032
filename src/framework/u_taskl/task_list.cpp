// SPDX-License-Identifier: GPL-3.0-or-later
#include "framework/u_taskl/task_list.h"

#include "framework/u_taskl/u_taskl.h"

#include <exception>

namespace tavimo {
namespace {

// Windows-1252 capital of a letter; other characters map to themselves.
unsigned char Capital(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return static_cast<unsigned char>(c - 0x20);
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) { // à..þ except ÷
        return static_cast<unsigned char>(c - 0x20);
    }
    switch (c) {
    case 0x9A: // š
        return 0x8A;
    case 0x9C: // œ
        return 0x8C;
    case 0x9E: // ž
        return 0x8E;
    case 0xFF: // ÿ
        return 0x9F;
    default:
        return c;
    }
}

} // namespace

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (Capital(static_cast<unsigned char>(a[i])) !=
            Capital(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

TCTaskList::TCTaskList() : TCTaskList(SystemSnapshots()) {}

TCTaskList::TCTaskList(SnapshotSource& source) : source_(source) {}

TCTaskList::~TCTaskList() = default;

TPError TCTaskList::FInit(std::uint8_t trace, std::uint8_t traceAll, std::uint8_t err2File) {
    InitObjectError(UnitErrorU_TaskL, ErrorRec, "TCTaskList", "", err2File);
    ErrorRec.Trace = trace;
    ErrorRec.TraceAll = traceAll;
    if (err2File == 0 && PInstallMsgHookFn != nullptr) {
        PInstallMsgHookFn();
    }
    const std::uint8_t prev = EnterProc(ErrorRec, "FInit");
    try {
        TaskNameList_ = std::make_unique<TaskNameList>();
    } catch (...) {
        return ReportError(prev, ErrorRec, ErrNotCreated, "_TaskNameList := TStringList.Create");
    }
    try {
        TaskNameList_->clear();
        ProcessOverflow = 0;
        ProcessCount = 0;
        ThreadCount = 0;
        ThreadOverflow = 0;
        ProcessSnapshot.reset();
    } catch (const std::exception& e) {
        return ReportError(prev, ErrorRec, ErrExceptionCaught, e.what());
    }
    Initialized = 1;
    return ReportError(prev, ErrorRec, ErrSuccess);
}

bool TCTaskList::FInitFail_() {
    const std::uint8_t prev = EnterProc(ErrorRec, "_FInitFail");
    if (Initialized == 1) {
        RestoreTrace(ErrorRec, prev);
        return false;
    }
    ReportError(prev, ErrorRec, ErrNotInitialised);
    return true;
}

void TCTaskList::PListTask_() {
    if (FInitFail_()) {
        return;
    }
    const std::uint8_t prev = EnterProc(ErrorRec, "_PListTask");

    // Thread walk: the first 100 threads of its own snapshot. Reading a 101st
    // sets the overflow flag, which only FInit clears again.
    {
        const SnapshotHandle snapshot = source_.CreateToolhelp32Snapshot();
        std::size_t stored = 0;
        ToolhelpThread thread;
        if (snapshot && snapshot->Thread32First(thread)) {
            ThreadTable[stored++] = thread;
            while (snapshot->Thread32Next(thread)) {
                if (stored == MaxThreads) {
                    ThreadOverflow = 1;
                    break;
                }
                ThreadTable[stored++] = thread;
            }
        }
        ThreadCount = static_cast<std::uint16_t>(stored);
    }

    // Process walk: the first 30 tasks of a second, later snapshot.
    ProcessOverflow = 0;
    TaskNameList_->clear();
    std::size_t stored = 0;
    TaskEntry entry;
    if (FirstTask(entry)) {
        StoreTask(stored++, entry);
        while (NextTask(entry)) {
            if (stored == MaxTasks) {
                ProcessOverflow = 1;
                break;
            }
            StoreTask(stored++, entry);
        }
    }
    ProcessCount = static_cast<std::uint8_t>(stored);

    ReportError(prev, ErrorRec, ErrSuccess);
}

void TCTaskList::StoreTask(std::size_t index, const TaskEntry& entry) {
    ProcessTable[index] = entry;
    TaskThreadIds[index] = entry.ThreadId;
    TaskNameList_->push_back(entry.ExeFile);
}

bool TCTaskList::FirstTask(TaskEntry& entry) {
    ProcessSnapshot.reset();
    ProcessSnapshot = source_.CreateToolhelp32Snapshot();
    const bool found = ProcessSnapshot && ProcessSnapshot->Process32First(ProcessEntry);
    FillEntry(entry);
    return found;
}

bool TCTaskList::NextTask(TaskEntry& entry) {
    const bool found = ProcessSnapshot && ProcessSnapshot->Process32Next(ProcessEntry);
    FillEntry(entry);
    return found;
}

void TCTaskList::FillEntry(TaskEntry& entry) const {
    entry.ThreadId = 0;
    for (std::size_t i = 0; i < ThreadCount; ++i) {
        if (ThreadTable[i].th32OwnerProcessID == ProcessEntry.th32ProcessID) {
            entry.ThreadId = ThreadTable[i].th32ThreadID;
            break;
        }
    }
    entry.ExeFile = ShortString(ProcessEntry.szExeFile);
}

void TCTaskList::PListTask() {
    if (FInitFail_()) {
        return;
    }
    const std::uint8_t prev = EnterProc(ErrorRec, "PListTask");
    PListTask_();
    ReportError(prev, ErrorRec, ErrSuccess);
}

TaskNameList* TCTaskList::FGetTaskNameList_() {
    if (FInitFail_()) {
        return nullptr;
    }
    const std::uint8_t prev = EnterProc(ErrorRec, "_FGetTaskNameList");
    PListTask_();
    ReportError(prev, ErrorRec, ErrSuccess);
    return TaskNameList_.get();
}

void TCTaskList::PSetTaskName_(std::string_view name) {
    if (FInitFail_()) {
        return;
    }
    name = name.substr(0, ShortString::Capacity);
    const std::uint8_t prev = EnterProc(ErrorRec, "_PSetTaskName");
    PListTask_();
    SelectedTask = NoTask;
    for (std::size_t i = 0; i < TaskNameList_->size(); ++i) {
        if (SameNameIgnoringCase((*TaskNameList_)[i], name)) {
            SelectedTask = static_cast<std::uint16_t>(i);
            break;
        }
    }
    ReportError(prev, ErrorRec, ErrSuccess);
}

} // namespace tavimo
