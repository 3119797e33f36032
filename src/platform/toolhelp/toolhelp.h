// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Snapshots of the running processes and threads, walked one entry at a time
// through functions named after the desktop platform's tool-help API, which
// is how the task list calls them: a snapshot is created, its thread list and
// its process list are each walked with a First call and Next calls, and it is
// closed by destroying it.
//
// Only the calling user's processes (and their threads) are listed: the task
// list exists to post thread messages to other programs, and only processes of
// the same user can be sent thread messages here.

#include <cstdint>
#include <memory>
#include <string>

namespace tavimo {

struct ToolhelpThread {
    std::uint32_t th32ThreadID = 0;
    std::uint32_t th32OwnerProcessID = 0;
};

struct ToolhelpProcess {
    std::uint32_t th32ProcessID = 0;
    // The executable's file name without directory, Windows-1252 (converted
    // from the file system's UTF-8).
    std::string szExeFile;
};

class ToolhelpSnapshot {
public:
    virtual ~ToolhelpSnapshot() = default;
    // First restarts a walk; Next gives the following entry. false at the end.
    virtual bool Thread32First(ToolhelpThread& entry) = 0;
    virtual bool Thread32Next(ToolhelpThread& entry) = 0;
    virtual bool Process32First(ToolhelpProcess& entry) = 0;
    virtual bool Process32Next(ToolhelpProcess& entry) = 0;
};

// A snapshot handle; destroying it closes the snapshot.
using SnapshotHandle = std::unique_ptr<ToolhelpSnapshot>;

// Where snapshots come from: the system, or in tests a list the test controls.
class SnapshotSource {
public:
    virtual ~SnapshotSource() = default;
    // Never fails: a snapshot that cannot be taken is one whose walks read
    // nothing.
    virtual SnapshotHandle CreateToolhelp32Snapshot() = 0;
};

// Snapshots of the system, read from /proc.
//
// Snapshot order: processes in the order /proc lists them, which is
// ascending process id; threads grouped by process in that same process
// order, and within a process in the order of /proc/<pid>/task, which starts
// with the main thread (whose id is the process id) followed by the others in
// creation order. So the first thread listed for a process is the one that
// started it, the thread that runs its message loop.
//
// Entries are read as the walk proceeds, not all at the moment of creation: a
// walk that stops early (the task list keeps 30 processes and 100 threads)
// costs no more on a machine with many processes, and a process that starts
// or ends during a walk may or may not be listed. Processes that end while
// being read are left out.
SnapshotSource& SystemSnapshots();

} // namespace tavimo
