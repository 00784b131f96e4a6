// The output ceiling alone (Zarvo::CeilingLimiter) per block, in sample-peak and true-peak mode,
// at 32 and 512 frames, writing doubles and floats; and the true-peak mode fed silence after
// loud material (which must cost what loud material costs, no denormal slowdown). Compare with
// BM_Chain at the same sizes (the limiter's chain, in LimiterBench.cpp, the same executable).
#include "dsp/CeilingLimiter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
constexpr double kRate = 44100;
constexpr std::size_t kFrames = 8192;

// A 440 Hz sine at +3 dBFS every other 2048 frames, −12 dBFS in between, into a −1 dB ceiling.
const std::vector<double>& ceiling_signal()
{
    static const std::vector<double> signal = []
    {
        std::vector<double> x(kFrames);
        const double pi = std::acos(-1.0);
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = ((i / 2048) % 2 == 1 ? 1.41 : 0.25) *
                   std::sin(2 * pi * 440 * static_cast<double>(i) / kRate);
        return x;
    }();
    return signal;
}

template <typename Sample> void BM_Ceiling(benchmark::State& state)
{
    const int block = static_cast<int>(state.range(0));
    Zarvo::CeilingLimiter stage;
    stage.set_mode(static_cast<Zarvo::CeilingLimiter::Mode>(state.range(1)));
    stage.set_ceiling_db(-1);
    stage.setup(kRate, 512);
    const std::vector<double>& x = ceiling_signal();
    std::vector<Sample> y(x.size());
    std::size_t at = 0;
    for (auto _ : state)
    {
        stage.process(x.data() + at, y.data() + at, block);
        benchmark::DoNotOptimize(y.data() + at);
        at = (at + static_cast<std::size_t>(block)) % kFrames;
    }
    state.SetItemsProcessed(state.iterations() * block);
}

void BM_CeilingSilenceAfterLoud(benchmark::State& state)
{
    Zarvo::CeilingLimiter stage;
    stage.set_mode(Zarvo::CeilingLimiter::kTruePeak);
    stage.setup(kRate, 512);
    const std::vector<double>& x = ceiling_signal();
    std::vector<double> y(512);
    for (std::size_t at = 0; at + 512 <= kFrames; at += 512)
        stage.process(x.data() + at, y.data(), 512);
    const std::vector<double> silence(512, 0.0);
    for (auto _ : state)
    {
        stage.process(silence.data(), y.data(), 512);
        benchmark::DoNotOptimize(y.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}

// Arguments: frames per block, mode (1 sample peak, 2 true peak).
BENCHMARK_TEMPLATE(BM_Ceiling, double)->ArgsProduct({{32, 512}, {1, 2}});
BENCHMARK_TEMPLATE(BM_Ceiling, float)->ArgsProduct({{32, 512}, {1, 2}});
BENCHMARK(BM_CeilingSilenceAfterLoud);
} // namespace
