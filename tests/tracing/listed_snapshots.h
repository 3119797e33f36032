// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// A snapshot source whose processes and threads the test lists. Each snapshot
// copies the lists as they stand when it is taken, and the source counts the
// entries its walks hand out.

#include "platform/toolhelp/toolhelp.h"

#include <functional>
#include <vector>

namespace tavimo::test {

class ListedSnapshots : public SnapshotSource {
public:
    std::vector<ToolhelpThread> threads;
    std::vector<ToolhelpProcess> processes;
    int snapshotsTaken = 0;
    int threadsRead = 0;
    int processesRead = 0;
    std::function<void()> onSnapshot; // runs as each snapshot is taken

    SnapshotHandle CreateToolhelp32Snapshot() override {
        ++snapshotsTaken;
        if (onSnapshot) {
            onSnapshot();
        }
        return std::make_unique<Snapshot>(*this);
    }

private:
    class Snapshot : public ToolhelpSnapshot {
    public:
        explicit Snapshot(ListedSnapshots& source)
            : source_(source), threads_(source.threads), processes_(source.processes) {}
        bool Thread32First(ToolhelpThread& entry) override {
            nextThread_ = 0;
            return Thread32Next(entry);
        }
        bool Thread32Next(ToolhelpThread& entry) override {
            if (nextThread_ >= threads_.size()) {
                return false;
            }
            ++source_.threadsRead;
            entry = threads_[nextThread_++];
            return true;
        }
        bool Process32First(ToolhelpProcess& entry) override {
            nextProcess_ = 0;
            return Process32Next(entry);
        }
        bool Process32Next(ToolhelpProcess& entry) override {
            if (nextProcess_ >= processes_.size()) {
                return false;
            }
            ++source_.processesRead;
            entry = processes_[nextProcess_++];
            return true;
        }

    private:
        ListedSnapshots& source_;
        std::vector<ToolhelpThread> threads_;
        std::vector<ToolhelpProcess> processes_;
        std::size_t nextThread_ = 0;
        std::size_t nextProcess_ = 0;
    };
};

} // namespace tavimo::test
