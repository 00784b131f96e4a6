// The limiter plug-in's ProcessBlock (its filter chain) against one fused loop of the same
// per-sample math, at several block sizes, and the time of one gain-table rebuild. Prints, after
// Google Benchmark's own table, the ratio of the chain's time to the fused loop's at each block
// size.
#include "plugin/ZarvoLimiter.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace
{
constexpr double kSampleRate = 44100;
// A multiple of every block size; in and out stay in cache, as a host's reused buffers do.
constexpr std::int64_t kSignalFrames = 8192;
const std::int64_t kBlockSizes[] = {32, 64, 512, 4096};

// A 440 Hz sine at −12 dBFS, every other 2048 frames at +3 dBFS: the limiter works in both
// regimes.
const std::vector<double>& test_signal()
{
    static const std::vector<double> signal = []
    {
        std::vector<double> x(static_cast<std::size_t>(kSignalFrames));
        const double pi = std::acos(-1.0);
        for (std::size_t i = 0; i < x.size(); ++i)
        {
            const double amplitude = (i / 2048) % 2 == 1 ? 1.41 : 0.25;
            x[i] = amplitude * std::sin(2 * pi * 440 * static_cast<double>(i) / kSampleRate);
        }
        return x;
    }();
    return signal;
}

// The limiter with the host services stubbed out and its filter settings readable, tuned like
// the demo: 44100 Hz, attack and release 10 ms, threshold −6 dB, softness 10^−2, makeup 0 dB.
class BenchLimiter : public ZarvoLimiter
{
public:
    BenchLimiter()
    {
        const double values[kNumParams] = {10, 10, -6, -2, 0};
        for (int i = 0; i < kNumParams; ++i)
        {
            Param(i)->SetValue(values[i]);
            ParameterChanged(i);
        }
    }
    void NotifyHostEditBegin(int) override {}
    void NotifyHostParamValue(int, double) override {}
    void NotifyHostEditEnd(int) override {}
    void EditorSizeChanged(int, int) override {}
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

    // One block, through the plug-in's own entry point. Not named `process`: that would hide
    // the binding's VST3 process overloads (clang warns).
    void process_block(const double* in, double* out, std::int64_t n)
    {
        double* inputs[] = {const_cast<double*>(in)};
        double* outputs[] = {out};
        ProcessBlock(inputs, outputs, static_cast<int>(n));
    }

    Zarvo::GainLimiterFilter<double>& gain_computer() { return gain_limiter_filter; }
    const Zarvo::AttackReleaseFilter<double>& smoother() const { return attack_release_filter; }
    const Zarvo::VolumeFilter<double>& makeup() const { return volume_filter; }
};

// The chain's per-sample math in one loop, written for this comparison only: square, table
// index, table read, smoother, gain, volume, in the operation order of the filters.
struct FusedLimiter
{
    explicit FusedLimiter(BenchLimiter& limiter)
        : table(limiter.gain_computer().gain_table().data()),
          threshold_reciprocal(limiter.gain_computer().threshold_reciprocal()),
          attack(limiter.smoother().attack_factor()), release(limiter.smoother().release_factor()),
          volume(limiter.makeup().volume())
    {
    }

    void process(const double* in, double* out, std::int64_t n)
    {
        const double attack_weight = 1 - attack;
        const double release_weight = 1 - release;
        double h = smoothed;
        for (std::int64_t i = 0; i < n; ++i)
        {
            const double x = in[i];
            const double power = x * x;
            const double index = (threshold_reciprocal * power) * 64;
            const double safe = (index > -1 && index < 131072) ? index : 131071;
            const double g = table[static_cast<std::int32_t>(safe)];
            const double rising = attack_weight * g + attack * h;
            const double falling = release_weight * g + release * h;
            h = g < h ? falling : rising;
            out[i] = (h * x) * volume;
        }
        smoothed = h;
    }

    const double* table;
    double threshold_reciprocal, attack, release, volume;
    double smoothed = 0;
};

// Runs `process` over the test signal in blocks of `n`, wrapping around at its end.
template <typename Process> void run_blocks(benchmark::State& state, Process&& process)
{
    const std::int64_t n = state.range(0);
    const std::vector<double>& input = test_signal();
    std::vector<double> output(input.size());
    std::int64_t start = 0;
    for (auto _ : state)
    {
        process(input.data() + start, output.data() + start, n);
        benchmark::DoNotOptimize(output[static_cast<std::size_t>(start)]);
        start = (start + n) % kSignalFrames;
    }
    state.SetItemsProcessed(state.iterations() * n);
}

void BM_Fused(benchmark::State& state)
{
    BenchLimiter limiter;
    FusedLimiter fused(limiter);
    run_blocks(state,
               [&](const double* in, double* out, std::int64_t n) { fused.process(in, out, n); });
}

// The lock is taken once around the loop: a host's process call holds it for each block.
void BM_Chain(benchmark::State& state)
{
    BenchLimiter limiter;
    IPlugLockGuard guard(limiter.PluginLock());
    run_blocks(state, [&](const double* in, double* out, std::int64_t n)
               { limiter.process_block(in, out, n); });
}

void BM_GainTableRebuild(benchmark::State& state)
{
    BenchLimiter limiter;
    for (auto _ : state)
    {
        limiter.gain_computer().rebuild_gain_table();
        benchmark::DoNotOptimize(limiter.gain_computer().gain_table().data());
    }
}

BENCHMARK(BM_Fused)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
// One frame shows the chain's fixed cost per block.
BENCHMARK(BM_Chain)->Arg(1)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GainTableRebuild)->Unit(benchmark::kMillisecond);

// Both ways must give the same bits, or the comparison means nothing.
bool chain_equals_fused(std::int64_t n)
{
    BenchLimiter limiter;
    FusedLimiter fused(limiter);
    const std::vector<double>& input = test_signal();
    std::vector<double> by_chain(input.size()), by_fused(input.size());
    IPlugLockGuard guard(limiter.PluginLock());
    for (std::int64_t start = 0; start < kSignalFrames; start += n)
    {
        limiter.process_block(input.data() + start, by_chain.data() + start, n);
        fused.process(input.data() + start, by_fused.data() + start, n);
    }
    return by_chain == by_fused;
}

// Forwards to the console and keeps each benchmark's time per iteration (one block) for the
// ratios: the median when repetitions give one, else the single run.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
        {
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                singles[name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // 0 when the benchmark did not run.
    double time(const std::string& name) const
    {
        if (const auto median = medians.find(name); median != medians.end())
            return median->second;
        const auto single = singles.find(name);
        return single != singles.end() ? single->second : 0.0;
    }

private:
    std::map<std::string, double> medians, singles;
};
} // namespace

int main(int argc, char** argv)
{
    for (std::int64_t n : kBlockSizes)
    {
        if (!chain_equals_fused(n))
        {
            std::fprintf(stderr, "zarvo-bench: chain and fused loop differ at %lld frames\n",
                         static_cast<long long>(n));
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nchain / fused time per block (same output, bit for bit):\n");
    for (std::int64_t n : kBlockSizes)
    {
        const std::string size = std::to_string(n);
        const double chain = reporter.time("BM_Chain/" + size);
        const double fused = reporter.time("BM_Fused/" + size);
        if (chain > 0 && fused > 0)
            std::printf("  %5lld frames: %.2f\n", static_cast<long long>(n), chain / fused);
    }
    return 0;
}
