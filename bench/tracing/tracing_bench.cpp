// SPDX-License-Identifier: GPL-3.0-or-later
// bench_tracing: run from any directory; it works in a fresh temporary
// directory of its own.
//
// - WriteErrorLog against the bound of a plain open, write of 720 bytes and
//   close of the same file: the log writer adds only its lock and a size
//   query.
// - One task-list refresh on this machine, and with ten times as many
//   processes running (sleeping children): the walks stop after the 31st
//   process and the 101st thread, so the cost should not follow the number of
//   processes. A full walk of every process is measured beside it for
//   contrast.

#include "framework/u_error/error_log.h"
#include "framework/u_error/u_error.h"
#include "framework/u_taskl/u_taskl.h"
#include "platform/toolhelp/toolhelp.h"
#include "support/child_process.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <filesystem>
#include <stdlib.h>
#include <unistd.h>
#include <vector>

namespace tavimo {
namespace {

TErrorRec SampleRecord() {
    TErrorRec rec{};
    InitUnitError(rec, "", "U_TaskL");
    rec.ProgramFile.Assign("BENCH.EXE");
    EnterProc(rec, "FInit");
    rec.Code = 8;
    rec.SubCode = 2;
    rec.Text.Assign("_TaskNameList := TStringList.Create");
    return rec;
}

// Both append benchmarks start from an empty file and grow it the same way.
void StartEmpty() {
    std::filesystem::remove("BENCH.LOG");
}

void BM_WriteErrorLog(benchmark::State& state) {
    ScriptedDialogs dialogs;
    const TErrorRec rec = SampleRecord();
    StartEmpty();
    for (auto _ : state) {
        if (!WriteErrorLog(rec)) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteErrorLog)->UseRealTime();

void BM_PlainOpenWriteClose(benchmark::State& state) {
    const TErrorRec rec = SampleRecord();
    StartEmpty();
    for (auto _ : state) {
        const int fd = ::open("BENCH.LOG", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, &rec, sizeof rec) != static_cast<ssize_t>(sizeof rec) ||
            ::close(fd) != 0) {
            state.SkipWithError("write failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PlainOpenWriteClose)->UseRealTime();

std::size_t CountOwnProcesses() {
    const SnapshotHandle snapshot = SystemSnapshots().CreateToolhelp32Snapshot();
    ToolhelpProcess p;
    std::size_t n = 0;
    for (bool ok = snapshot->Process32First(p); ok; ok = snapshot->Process32Next(p)) {
        ++n;
    }
    return n;
}

// Sleeping children, ended (by their own ids) when the benchmark is done.
class Crowd {
public:
    explicit Crowd(std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const pid_t pid = tavimo::test::StartChild([] {
                ::pause();
                return 0;
            });
            if (pid < 0) {
                break;
            }
            children_.push_back(pid);
        }
    }
    ~Crowd() {
        for (pid_t pid : children_) {
            tavimo::test::KillChild(pid);
        }
    }
    Crowd(const Crowd&) = delete;
    Crowd& operator=(const Crowd&) = delete;

private:
    std::vector<pid_t> children_;
};

// range(0): how many times the machine's own process count should run.
void BM_TaskListRefresh(benchmark::State& state) {
    const std::size_t before = CountOwnProcesses();
    Crowd crowd(before * static_cast<std::size_t>(state.range(0) - 1));
    InitUnitError(UnitErrorU_TaskL, "", "U_TaskL");
    TCTaskList list;
    list.FInit(1, 0, 1);
    for (auto _ : state) {
        list.PListTask();
    }
    state.counters["processes"] = static_cast<double>(CountOwnProcesses());
    state.counters["kept_tasks"] = list.ProcessCount;
    state.counters["kept_threads"] = list.ThreadCount;
}
BENCHMARK(BM_TaskListRefresh)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);

void BM_FullProcessWalk(benchmark::State& state) {
    const std::size_t before = CountOwnProcesses();
    Crowd crowd(before * static_cast<std::size_t>(state.range(0) - 1));
    for (auto _ : state) {
        benchmark::DoNotOptimize(CountOwnProcesses());
    }
    state.counters["processes"] = static_cast<double>(CountOwnProcesses());
}
BENCHMARK(BM_FullProcessWalk)->Arg(1)->Arg(10)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tavimo

int main(int argc, char** argv) {
    // The error log is written to the current folder: a private one for the run.
    const tavimo::test::TempDir dir("tavimo-bench");
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::filesystem::current_path(previous);
    return 0;
}
