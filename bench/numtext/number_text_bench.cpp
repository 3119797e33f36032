// SPDX-License-Identifier: GPL-3.0-or-later
// Number text against the glibc calls that do the nearest job, on the same
// inputs in one run: the 18-digit decimal form behind FormatFixed and
// FormatGeneral against snprintf("%.17Le"), ParseReal against strtold.
// Inputs are amounts as the converter makes them: typed amounts divided by
// a table rate.

#include "numtext/checked_arith.h"
#include "numtext/decimal_char.h"
#include "numtext/number_text.h"
#include "numtext/real48.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

using tavimo::Extended;

const std::vector<Extended>& Amounts() {
    static const std::vector<Extended> amounts = [] {
        tavimo::DecimalChar = '.';
        const Extended rate = tavimo::Real48ToExtended(tavimo::ExtendedToReal48(6.55957L));
        std::mt19937_64 random(1999);
        std::vector<Extended> values;
        for (int i = 0; i < 4096; ++i) {
            // 0.01 .. 10,000,000.00 with two decimals, as typed.
            const auto cents = random() % 1000000000 + 1;
            const std::string typed = std::to_string(cents / 100) + "." +
                                      std::to_string(cents % 100 / 10) + std::to_string(cents % 10);
            const Extended amount = tavimo::ParseReal(typed);
            values.push_back(i % 2 == 0 ? tavimo::CheckedDivide(amount, rate)
                                        : tavimo::CheckedMultiply(amount, rate));
        }
        return values;
    }();
    return amounts;
}

// The texts FormatGeneral writes with "." as separator, which strtold reads
// in the C locale.
const std::vector<std::string>& Texts() {
    static const std::vector<std::string> texts = [] {
        tavimo::DecimalChar = '.';
        std::vector<std::string> out;
        for (const Extended x : Amounts()) {
            out.push_back(tavimo::FormatGeneral(x));
        }
        return out;
    }();
    return texts;
}

template <typename Body> void RunOverAmounts(benchmark::State& state, Body body) {
    const auto& values = Amounts();
    std::size_t i = 0;
    for (auto _ : state) {
        body(values[i]);
        i = (i + 1) % values.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}

void BM_FormatFixed_6_2(benchmark::State& state) {
    RunOverAmounts(state,
                   [](Extended x) { benchmark::DoNotOptimize(tavimo::FormatFixed(x, 6, 2)); });
}
BENCHMARK(BM_FormatFixed_6_2);

void BM_WriteFixed_6_2(benchmark::State& state) {
    char out[tavimo::MaxNumberTextLength];
    RunOverAmounts(state, [&](Extended x) {
        benchmark::DoNotOptimize(tavimo::WriteFixed(out, x, 6, 2));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_WriteFixed_6_2);

void BM_FormatGeneral(benchmark::State& state) {
    RunOverAmounts(state, [](Extended x) { benchmark::DoNotOptimize(tavimo::FormatGeneral(x)); });
}
BENCHMARK(BM_FormatGeneral);

void BM_Glibc_snprintf_17Le(benchmark::State& state) {
    char out[64];
    RunOverAmounts(state, [&](Extended x) {
        benchmark::DoNotOptimize(std::snprintf(out, sizeof out, "%.17Le", x));
        benchmark::ClobberMemory();
    });
}
BENCHMARK(BM_Glibc_snprintf_17Le);

void BM_ParseReal(benchmark::State& state) {
    tavimo::DecimalChar = '.';
    const auto& texts = Texts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavimo::ParseReal(texts[i]));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ParseReal);

void BM_Glibc_strtold(benchmark::State& state) {
    const auto& texts = Texts();
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(std::strtold(texts[i].c_str(), nullptr));
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_Glibc_strtold);

} // namespace

BENCHMARK_MAIN();
