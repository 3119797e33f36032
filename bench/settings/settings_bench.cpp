// What the settings file costs: the start-up load (four reads of the file)
// and the save on closing (four atomic replacements, each flushed to disk).

#include "converter/globale/globale.h"
#include "converter/state/conversion_state.h"
#include "numtext/decimal_char.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private configuration directory for the run, removed at the end.
struct TempConfig {
    TempConfig() {
        std::string pattern = (fs::temp_directory_path() / "tavimo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::abort();
        }
        dir = pattern;
        ::setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    }
    ~TempConfig() {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    fs::path dir;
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

} // namespace

BENCHMARK_MAIN();
