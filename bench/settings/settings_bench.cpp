// SPDX-License-Identifier: GPL-3.0-or-later
// What the settings file costs: the start-up load (four reads of the file)
// and the save on closing (one atomic replacement, flushed to disk), for the
// usual small file and for large files of empty lines.

#include "converter/globale/globale.h"
#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"
#include "support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private configuration directory for the run, removed at the end.
struct TempConfig {
    TempConfig() { ::setenv("XDG_CONFIG_HOME", root.Path().c_str(), 1); }
    const tavimo::test::TempDir root{"tavimo-bench"};
    const fs::path& dir = root.Path();
};

void BM_SaveSettings(benchmark::State& state) {
    TempConfig config;
    tavimo::DecimalChar = ',';
    tavimo::SetConversionDefaults();
    for (auto _ : state) {
        tavimo::SaveSettings();
    }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

void BM_LoadSettings(benchmark::State& state) {
    TempConfig config;
    tavimo::DecimalChar = ',';
    tavimo::SetConversionDefaults();
    tavimo::SaveSettings();
    for (auto _ : state) {
        tavimo::LoadSettings();
        benchmark::DoNotOptimize(tavimo::ConversionState.MainRate);
    }
}
BENCHMARK(BM_LoadSettings)->Unit(benchmark::kMicrosecond);

// A hand-edited file of state.range(0) bytes of empty lines after [Param]:
// the cost must grow with the size and nothing else.
void WriteEmptyLines(const fs::path& file, std::int64_t size) {
    std::ofstream out(file, std::ios::binary);
    out << "[Param]\n" << std::string(static_cast<std::size_t>(size), '\n');
}

void BM_LoadSettingsEmptyLines(benchmark::State& state) {
    TempConfig config;
    tavimo::DecimalChar = ',';
    WriteEmptyLines(config.dir / "Tavimo.ini", state.range(0));
    for (auto _ : state) {
        tavimo::LoadSettings();
        benchmark::DoNotOptimize(tavimo::ConversionState.MainRate);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadSettingsEmptyLines)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

void BM_SaveSettingsEmptyLines(benchmark::State& state) {
    TempConfig config;
    tavimo::DecimalChar = ',';
    tavimo::SetConversionDefaults();
    WriteEmptyLines(config.dir / "Tavimo.ini", state.range(0));
    for (auto _ : state) {
        tavimo::SaveSettings();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SaveSettingsEmptyLines)->Arg(1 << 20)->Arg(16 << 20)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
