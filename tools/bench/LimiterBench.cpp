// The limiter plug-in's ProcessBlock (its filter chain) against one fused loop of the same
// per-sample math, at several block sizes, and the time of one gain-table rebuild (Google
// Benchmark's table). Then, timed side by side in alternating batches so that machine noise hits
// both alike:
// - the chain against the fused loop at each block size, and the smoother's recursion alone
//   against the fused loop at large blocks;
// - the whole VST3 process call with 32-bit buffers against the chain alone, at 32 frames, and
//   with 64-bit buffers and the reduction meter listening at 32 and 512 frames;
// - what a Softness change costs: blocks with host automation of Softness, the costliest block
//   a change can give, blocks at 48000 Hz with the ceiling in "True peak" and every parameter
//   automated, the time the editor's change holds the plug-in lock, and the longest
//   32-frame block while another thread turns Softness through the editor's path the whole time;
// - each edition's audio entry (LV2 run, CLAP process) against the VST3 process call, 32-bit
//   buffers, each reporting its reduction reading as its host takes it.
#include "EditionHosts.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3host/HostParameterChanges.h"

#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <vector>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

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
    BenchLimiter() { apply_settings(); }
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
    // The same on 32-bit buffers, as a host's 32-bit process call reaches it.
    void process_block(const float* in, float* out, std::int64_t n)
    {
        float* inputs[] = {const_cast<float*>(in)};
        float* outputs[] = {out};
        ProcessBlockFloat(inputs, outputs, static_cast<int>(n));
    }

    // Applies the bench's settings again (initialize loads preset 0).
    void apply_settings()
    {
        const double values[kNumParams] = {10, 10, -6, -2, 0};
        for (int i = 0; i < kNumParams; ++i)
        {
            Param(i)->SetValue(values[i]);
            ParameterChanged(i);
        }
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

    // Double or float buffers: the math is in double either way, floats widened and narrowed.
    template <typename Sample> void process(const Sample* in, Sample* out, std::int64_t n)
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
            out[i] = static_cast<Sample>((h * x) * volume);
        }
        smoothed = h;
    }

    const double* table;
    double threshold_reciprocal, attack, release, volume;
    double smoothed = 0;
};

// The smoother's recursion alone, as the chain's smoother computes it for equal attack and
// release: the part of the work no arrangement of the other passes can hide. What the fused loop
// takes beyond it is all the time the other passes get in it; the chain runs them on their own.
struct RecursionOnly
{
    explicit RecursionOnly(const BenchLimiter& limiter) : attack(limiter.smoother().attack_factor())
    {
    }
    void process(const double* in, double* out, std::int64_t n)
    {
        const double weight = 1 - attack;
        double h = smoothed;
        for (std::int64_t i = 0; i < n; ++i)
            out[i] = h = weight * in[i] + attack * h;
        smoothed = h;
    }
    double attack;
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

// The same table by a plain loop of the formula with the standard library, for scale.
void BM_GainTableByFormula(benchmark::State& state)
{
    std::vector<double> table(131072);
    const double s = 0.01;
    for (auto _ : state)
    {
        table[0] = 1;
        for (std::size_t i = 1; i < table.size(); ++i)
        {
            const double level = 10 * std::log10(static_cast<double>(i) * 0.015625);
            table[i] = std::pow(10.0, (std::sqrt(level * level + s) + level) / -40);
        }
        benchmark::DoNotOptimize(table.data());
    }
}

BENCHMARK(BM_Fused)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
// One frame shows the chain's fixed cost per block.
BENCHMARK(BM_Chain)->Arg(1)->Arg(32)->Arg(64)->Arg(512)->Arg(4096);
BENCHMARK(BM_GainTableRebuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GainTableByFormula)->Unit(benchmark::kMillisecond);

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
    if (by_chain != by_fused)
        return false;
    BenchLimiter limiter32;
    FusedLimiter fused32(limiter32);
    IPlugLockGuard guard32(limiter32.PluginLock());
    const std::vector<float> input32(input.begin(), input.end());
    std::vector<float> chain32(input.size()), fused_out32(input.size());
    for (std::int64_t start = 0; start < kSignalFrames; start += n)
    {
        limiter32.process_block(input32.data() + start, chain32.data() + start, n);
        fused32.process(input32.data() + start, fused_out32.data() + start, n);
    }
    return chain32 == fused_out32;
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
using Clock = std::chrono::steady_clock;

double nanoseconds(Clock::duration d)
{
    return std::chrono::duration<double, std::nano>(d).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

struct SideBySide
{
    double a, b;  // median time per block of each side, ns
    double ratio; // median of the rounds' b ÷ a
};

// Times `b` against `a` in rounds of alternating batches (a then b, then b then a), each batch
// `frames_per_batch` frames in blocks of n; both walk the test signal the same way.
template <typename A, typename B>
SideBySide side_by_side(std::int64_t n, A&& a, B&& b, int rounds = 1500,
                        std::int64_t frames_per_batch = 4096)
{
    const std::vector<double>& input = test_signal();
    std::vector<double> output(input.size());
    const std::int64_t blocks = std::max<std::int64_t>(1, frames_per_batch / n);
    std::int64_t start_a = 0, start_b = 0;
    const auto batch = [&](auto& process, std::int64_t& start)
    {
        const Clock::time_point t0 = Clock::now();
        for (std::int64_t k = 0; k < blocks; ++k)
        {
            process(input.data() + start, output.data() + start, n);
            start = (start + n) % kSignalFrames;
        }
        benchmark::DoNotOptimize(output.data());
        return nanoseconds(Clock::now() - t0) / static_cast<double>(blocks);
    };
    for (int warm = 0; warm < 20; ++warm)
    {
        batch(a, start_a);
        batch(b, start_b);
    }
    std::vector<double> times_a, times_b, ratios;
    for (int round = 0; round < rounds; ++round)
    {
        double ta, tb;
        if (round % 2 == 0)
        {
            ta = batch(a, start_a);
            tb = batch(b, start_b);
        }
        else
        {
            tb = batch(b, start_b);
            ta = batch(a, start_a);
        }
        times_a.push_back(ta);
        times_b.push_back(tb);
        ratios.push_back(tb / ta);
    }
    return {median(times_a), median(times_b), median(ratios)};
}

const float* test_signal_float_data();

// A host's side of process: the set-up (44100 Hz, 32-bit buffers, blocks of up to `max_block`),
// and one ProcessData made once whose buses point at float buffers of the block's input and
// output, with an (empty) parameter change list.
class Vst3Side
{
public:
    // sample_size: Steinberg::Vst::kSample32 (process) or kSample64 (process64).
    Vst3Side(BenchLimiter& effect, std::int32_t max_block,
             std::int32_t sample_size = Steinberg::Vst::kSample32, double rate = kSampleRate)
        : in32(static_cast<std::size_t>(max_block)), out32(static_cast<std::size_t>(max_block)),
          plugin(effect), changes(new vst3host::HostParameterChanges(8, 4))
    {
        using namespace Steinberg::Vst;
        plugin.initialize(nullptr);
        plugin.activateBus(kAudio, kInput, 0, true);
        plugin.activateBus(kAudio, kOutput, 0, true);
        plugin.apply_settings();
        ProcessSetup setup{kRealtime, sample_size, max_block, rate};
        plugin.setupProcessing(setup);
        plugin.setActive(true);
        in_channels[0] = in32.data();
        out_channels[0] = out32.data();
        in_bus = AudioBusBuffers{1, 0, {in_channels}};
        out_bus = AudioBusBuffers{1, 0, {out_channels}};
        data = ProcessData{kRealtime, sample_size, 0,       1,       1,       &in_bus,
                           &out_bus,  changes,     nullptr, nullptr, nullptr, nullptr};
    }
    ~Vst3Side()
    {
        plugin.setActive(false);
        plugin.terminate();
        changes->release();
        if (readings != nullptr)
            readings->release();
    }
    Vst3Side(const Vst3Side&) = delete;
    Vst3Side& operator=(const Vst3Side&) = delete;

    // One block of n frames; `in` and `out` stand for the host's own float buffers (the copies
    // are the host's work, not timed apart: they cost the same on both sides of a comparison).
    void process(const float* in, float* out, std::int32_t n)
    {
        in_channels[0] = const_cast<float*>(in);
        out_channels[0] = out;
        data.numSamples = n;
        if (readings != nullptr)
            readings->Clear();
        plugin.process(data);
    }
    void process64(const double* in, double* out, std::int32_t n)
    {
        in_bus.channelBuffers64 = &in_channel64;
        out_bus.channelBuffers64 = &out_channel64;
        in_channel64 = const_cast<double*>(in);
        out_channel64 = out;
        data.numSamples = n;
        plugin.process(data);
    }
    // Adds a point for a parameter (by index) to the next block only.
    void automate(int param, double normalized)
    {
        changes->AddChange(static_cast<Steinberg::Vst::ParamID>(param), 0, normalized);
    }
    void clear_changes() { changes->Clear(); }
    // From now on the blocks take an output change list, as a host's do, emptied before each
    // block: the plug-in reports its reading there.
    void take_readings()
    {
        readings = new vst3host::HostParameterChanges(8, 4);
        data.outputParameterChanges = readings;
    }
    // Blocks before a scene is timed: the first sizes the arrays, the following ones finish
    // the gain table the set-up's Softness left.
    void warm_up()
    {
        for (int b = 0; b < 300; ++b)
            process(test_signal_float_data(), out32.data(), 32);
    }

    std::vector<float> in32, out32;

private:
    BenchLimiter& plugin;
    vst3host::HostParameterChanges* changes;
    vst3host::HostParameterChanges* readings = nullptr;
    float* in_channels[1] = {};
    float* out_channels[1] = {};
    double* in_channel64 = nullptr;
    double* out_channel64 = nullptr;
    Steinberg::Vst::AudioBusBuffers in_bus{}, out_bus{};
    Steinberg::Vst::ProcessData data{};
};

// The test signal as floats, for the 32-bit host.
const std::vector<float>& test_signal_float()
{
    static const std::vector<float> signal(test_signal().begin(), test_signal().end());
    return signal;
}

const float* test_signal_float_data()
{
    return test_signal_float().data();
}

// Normalised Softness values for a knob turned back and forth.
double knob_position(long step)
{
    const long phase = step % 200;
    return (phase < 100 ? phase : 200 - phase) / 100.0;
}

struct BlockTimes
{
    double median_us, p999_us, longest_us;
};

BlockTimes summarise(std::vector<double> ns)
{
    std::sort(ns.begin(), ns.end());
    if (ns.empty())
        return {0, 0, 0};
    return {ns[ns.size() / 2] / 1000, ns[ns.size() * 999 / 1000] / 1000, ns.back() / 1000};
}

void print_block_times(const char* what, const BlockTimes& t)
{
    std::printf("  %-58s median %7.2f us, 99.9%% %7.2f us, longest %7.2f us\n", what, t.median_us,
                t.p999_us, t.longest_us);
}

// Gives the calling thread the real-time priority hosts give their audio thread, when the
// system allows it; returns whether it did. Undone by the returned guard's destructor.
class RealTimePriority
{
public:
    RealTimePriority()
    {
#if defined(__linux__)
        pthread_getschedparam(pthread_self(), &old_policy, &old_param);
        sched_param param{};
        param.sched_priority = 20;
        raised = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) == 0;
#endif
    }
    ~RealTimePriority()
    {
#if defined(__linux__)
        if (raised)
            pthread_setschedparam(pthread_self(), old_policy, &old_param);
#endif
    }
    RealTimePriority(const RealTimePriority&) = delete;
    RealTimePriority& operator=(const RealTimePriority&) = delete;
    bool raised = false;

private:
#if defined(__linux__)
    int old_policy = 0;
    sched_param old_param{};
#endif
};

// 32-frame blocks through process with a Softness automation point on every `every`-th block
// (none for 0): the time of each block.
std::vector<double> automated_softness_blocks(int every, int blocks)
{
    BenchLimiter plugin;
    Vst3Side host(plugin, 32);
    host.warm_up();
    const std::vector<float>& input = test_signal_float();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(blocks));
    std::int64_t start = 0;
    RealTimePriority priority;
    for (int b = 0; b < blocks; ++b)
    {
        host.clear_changes();
        if (every > 0 && b % every == 0)
            host.automate(ZarvoLimiter::kSoftness, knob_position(b / every));
        const Clock::time_point t0 = Clock::now();
        host.process(input.data() + start, host.out32.data(), 32);
        times.push_back(nanoseconds(Clock::now() - t0));
        start = (start + 32) % kSignalFrames;
    }
    return times;
}

// 32-frame blocks at 48000 Hz through process with the output ceiling in "True peak" and an
// automation point for every parameter on every block: the knobs each turned back and forth at
// their own pace, the ceiling's level too, its mode held at "True peak" by points of its own.
std::vector<double> automated_everything_blocks(int blocks)
{
    BenchLimiter plugin;
    Vst3Side host(plugin, 32, Steinberg::Vst::kSample32, 48000);
    host.automate(ZarvoLimiter::kCeilingMode, 1.0);
    host.warm_up();
    const std::vector<float>& input = test_signal_float();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(blocks));
    std::int64_t start = 0;
    RealTimePriority priority;
    for (int b = 0; b < blocks; ++b)
    {
        host.clear_changes();
        for (const int param :
             {ZarvoLimiter::kAttack, ZarvoLimiter::kRelease, ZarvoLimiter::kThreshold,
              ZarvoLimiter::kSoftness, ZarvoLimiter::kMakeupGain, ZarvoLimiter::kCeiling})
            host.automate(param, knob_position(b * (param + 1) / 3));
        host.automate(ZarvoLimiter::kCeilingMode, 1.0);
        const Clock::time_point t0 = Clock::now();
        host.process(input.data() + start, host.out32.data(), 32);
        times.push_back(nanoseconds(Clock::now() - t0));
        start = (start + 32) % kSignalFrames;
    }
    if (plugin.Param(ZarvoLimiter::kCeilingMode)->Value() != 2)
        std::fprintf(stderr, "zarvo-bench: the ceiling was not in True peak\n");
    return times;
}

// The costliest block a Softness change can give, without the machine's own pauses in the
// figure: right after a change to the other end of the range, 32 samples each reading another
// slice of the gain table (so every one is stale), plus the few the block completes besides.
// Repeated; its median is what such a block costs.
std::vector<double> worst_softness_blocks(int repeats)
{
    BenchLimiter plugin;
    Vst3Side host(plugin, 32);
    host.warm_up();
    // Sample k lands in the middle of slice 2047 - 2k: index = x² × 64 ÷ threshold.
    const double threshold = 1 / plugin.gain_computer().threshold_reciprocal();
    std::vector<float> block(32);
    for (int k = 0; k < 32; ++k)
    {
        const double index = (2047 - 2 * k) * 64.0 + 32;
        block[static_cast<std::size_t>(k)] =
            static_cast<float>((k % 2 ? -1 : 1) * std::sqrt(index * threshold / 64));
    }
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(repeats));
    RealTimePriority priority;
    for (int r = 0; r < repeats; ++r)
    {
        host.clear_changes();
        host.automate(ZarvoLimiter::kSoftness, r % 2 ? 1.0 : 0.0);
        const Clock::time_point t0 = Clock::now();
        host.process(block.data(), host.out32.data(), 32);
        times.push_back(nanoseconds(Clock::now() - t0));
    }
    return times;
}

// How long SetParamFromEditor for Softness takes, which is how long it holds the plug-in lock
// (taken first thing, released last), with nothing else running. The single-thread scenes run
// at real-time priority too when allowed, as an audio thread does.
std::vector<double> editor_softness_calls(int calls)
{
    BenchLimiter plugin;
    Vst3Side host(plugin, 32);
    host.warm_up();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(calls));
    RealTimePriority priority;
    for (int c = 0; c < calls; ++c)
    {
        const Clock::time_point t0 = Clock::now();
        plugin.SetParamFromEditor(ZarvoLimiter::kSoftness, knob_position(c));
        times.push_back(nanoseconds(Clock::now() - t0));
        // A block in between, as when audio runs: it does the table work the change left.
        host.process(test_signal_float().data(), host.out32.data(), 32);
    }
    return times;
}

// The audio thread (at real-time priority if allowed) processes 32-frame blocks through process
// while another thread turns Softness through the editor's path without pause: the time of
// every block, lock waits included.
std::vector<double> blocks_while_editor_turns_softness(int blocks, long& editor_changes,
                                                       bool& real_time)
{
    BenchLimiter plugin;
    Vst3Side host(plugin, 32);
    host.warm_up();
    std::atomic<bool> done{false};
    std::atomic<long> changes{0};
    std::thread editor(
        [&]
        {
            for (long step = 0; !done.load(std::memory_order_relaxed); ++step)
            {
                plugin.SetParamFromEditor(ZarvoLimiter::kSoftness, knob_position(step));
                changes.fetch_add(1, std::memory_order_relaxed);
            }
        });
    const std::vector<float>& input = test_signal_float();
    std::vector<double> times;
    times.reserve(static_cast<std::size_t>(blocks));
    std::int64_t start = 0;
    {
        RealTimePriority priority;
        real_time = priority.raised;
        for (int b = 0; b < blocks; ++b)
        {
            const Clock::time_point t0 = Clock::now();
            host.process(input.data() + start, host.out32.data(), 32);
            times.push_back(nanoseconds(Clock::now() - t0));
            start = (start + 32) % kSignalFrames;
        }
    }
    done.store(true);
    editor.join();
    editor_changes = changes.load();
    return times;
}

// The whole VST3 process call at 32 frames, 32-bit buffers, no parameter changes; with
// readings, the host's output change list too, where every block reports the reduction reading.
void process32(benchmark::State& state, bool readings)
{
    BenchLimiter plugin;
    Vst3Side host(plugin, 32);
    if (readings)
        host.take_readings();
    const std::vector<float>& input = test_signal_float();
    std::vector<float> output(input.size());
    std::int64_t start = 0;
    for (auto _ : state)
    {
        host.process(input.data() + start, output.data() + start, 32);
        start = (start + 32) % kSignalFrames;
    }
    state.SetItemsProcessed(state.iterations() * 32);
}
void BM_Process32(benchmark::State& state)
{
    process32(state, false);
}
BENCHMARK(BM_Process32);
void BM_Process32WithReadings(benchmark::State& state)
{
    process32(state, true);
}
BENCHMARK(BM_Process32WithReadings);

void report_side_by_side()
{
    std::printf("\nchain / fused, timed side by side (same output, bit for bit):\n");
    for (std::int64_t n : kBlockSizes)
    {
        BenchLimiter limiter;
        FusedLimiter fused(limiter);
        IPlugLockGuard guard(limiter.PluginLock());
        const SideBySide t = side_by_side(
            n, [&](const double* in, double* out, std::int64_t k) { fused.process(in, out, k); },
            [&](const double* in, double* out, std::int64_t k)
            { limiter.process_block(in, out, k); });
        std::printf("  %5lld frames: fused %8.1f ns, chain %8.1f ns, ratio %.2f\n",
                    static_cast<long long>(n), t.a, t.b, t.ratio);
    }

    std::printf(
        "\nthe same with 32-bit buffers (the chain's float entry point, widening and "
        "narrowing in its input and output filters; the fused loop converting likewise):\n");
    const std::vector<float> signal32(test_signal().begin(), test_signal().end());
    std::vector<float> block_out32(signal32.size());
    const auto float_block = [&](const double* in, std::int64_t& at)
    {
        at = in - test_signal().data();
        return signal32.data() + at;
    };
    for (std::int64_t n : kBlockSizes)
    {
        BenchLimiter limiter;
        FusedLimiter fused(limiter);
        IPlugLockGuard guard(limiter.PluginLock());
        std::int64_t at = 0;
        const SideBySide t = side_by_side(
            n,
            [&](const double* in, double*, std::int64_t k)
            {
                const float* from = float_block(in, at);
                fused.process(from, block_out32.data() + at, k);
            },
            [&](const double* in, double*, std::int64_t k)
            {
                const float* from = float_block(in, at);
                limiter.process_block(from, block_out32.data() + at, k);
            });
        std::printf("  %5lld frames: fused %8.1f ns, chain %8.1f ns, ratio %.2f\n",
                    static_cast<long long>(n), t.a, t.b, t.ratio);
    }

    std::printf("\nthe smoother's recursion alone / fused loop (what the fused loop hides the "
                "other passes under):\n");
    for (std::int64_t n : {std::int64_t{512}, std::int64_t{4096}})
    {
        BenchLimiter limiter;
        FusedLimiter fused(limiter);
        RecursionOnly recursion(limiter);
        const SideBySide t = side_by_side(
            n, [&](const double* in, double* out, std::int64_t k) { fused.process(in, out, k); },
            [&](const double* in, double* out, std::int64_t k) { recursion.process(in, out, k); });
        std::printf("  %5lld frames: fused %8.1f ns, recursion %8.1f ns, ratio %.2f\n",
                    static_cast<long long>(n), t.a, t.b, t.ratio);
    }

    // The same object on both sides; the chain alone under the lock, as process holds it.
    BenchLimiter plugin;
    Vst3Side host(plugin, 32);
    std::vector<float> in32(static_cast<std::size_t>(kSignalFrames));
    std::vector<float> out32(static_cast<std::size_t>(kSignalFrames));
    std::copy(test_signal().begin(), test_signal().end(), in32.begin());
    const auto offset = [&](const double* in) { return in - test_signal().data(); };
    const SideBySide t = side_by_side(
        32,
        [&](const double* in, double* out, std::int64_t n)
        {
            IPlugLockGuard guard(plugin.PluginLock());
            plugin.process_block(in, out, n);
        },
        [&](const double* in, double*, std::int64_t n)
        {
            const std::ptrdiff_t at = offset(in);
            host.process(in32.data() + at, out32.data() + at, static_cast<std::int32_t>(n));
        });
    std::printf("\nVST3 process (32-bit buffers, empty parameter queues) / chain alone:\n"
                "     32 frames: chain %.1f ns, process %.1f ns, ratio %.2f\n",
                t.a, t.b, t.ratio);

    // The same with 64-bit buffers, used in place: what the binding costs without conversions.
    BenchLimiter plugin64;
    Vst3Side host64(plugin64, 32, Steinberg::Vst::kSample64);
    const SideBySide t64 = side_by_side(
        32,
        [&](const double* in, double* out, std::int64_t n)
        {
            IPlugLockGuard guard(plugin64.PluginLock());
            plugin64.process_block(in, out, n);
        },
        [&](const double* in, double* out, std::int64_t n)
        { host64.process64(in, out, static_cast<std::int32_t>(n)); });
    std::printf("VST3 process (64-bit buffers) / chain alone:\n"
                "     32 frames: chain %.1f ns, process %.1f ns, ratio %.2f\n",
                t64.a, t64.b, t64.ratio);

    // The output ceiling after the chain, in each of its on-modes, against the chain alone (Off).
    std::printf("\nceiling mode / Off (the chain with its output ceiling at -1 dB, 64-bit):\n");
    for (const std::int64_t n : {std::int64_t{32}, std::int64_t{512}})
    {
        for (const int mode : {1, 2})
        {
            BenchLimiter off;
            BenchLimiter on;
            on.Param(ZarvoLimiter::kCeilingMode)->SetValue(mode);
            on.ParameterChanged(ZarvoLimiter::kCeilingMode);
            IPlugLockGuard off_guard(off.PluginLock());
            IPlugLockGuard on_guard(on.PluginLock());
            const SideBySide c = side_by_side(
                n,
                [&](const double* in, double* out, std::int64_t k)
                { off.process_block(in, out, k); },
                [&](const double* in, double* out, std::int64_t k)
                { on.process_block(in, out, k); });
            std::printf("  %5lld frames, %-11s: Off %8.1f ns, on %8.1f ns, ratio %.2f\n",
                        static_cast<long long>(n), mode == 1 ? "Sample peak" : "True peak", c.a,
                        c.b, c.ratio);
        }
    }

    // With an editor window open the chain publishes each block's gain reduction to the meter:
    // the whole 64-bit process call of a listening plug-in against the chain alone of one with
    // no editor open.
    std::printf("VST3 process (64-bit buffers, reduction meter listening) / chain alone (no "
                "editor open):\n");
    for (const std::int32_t n : {32, 512})
    {
        BenchLimiter closed;
        BenchLimiter open;
        open.EditorOpened();
        Vst3Side closed_host(closed, n, Steinberg::Vst::kSample64);
        Vst3Side open_host(open, n, Steinberg::Vst::kSample64);
        // The editor's timer ticks 25 times a second, on its own thread: every 1764 frames at
        // 44100 Hz it takes the held reading.
        std::int64_t frames_since_tick = 0;
        const SideBySide m = side_by_side(
            n,
            [&](const double* in, double* out, std::int64_t k)
            {
                IPlugLockGuard guard(closed.PluginLock());
                closed.process_block(in, out, k);
            },
            [&](const double* in, double* out, std::int64_t k)
            {
                open_host.process64(in, out, static_cast<std::int32_t>(k));
                frames_since_tick += k;
                if (frames_since_tick >= 1764)
                {
                    open.ReductionMeter()->Take();
                    frames_since_tick = 0;
                }
            });
        std::printf("  %5d frames: chain %.1f ns, process %.1f ns, ratio %.2f\n", n, m.a, m.b,
                    m.ratio);
    }
}

// The LV2 and CLAP editions against VST3, per block of the same signal and settings.
void report_editions()
{
    std::printf("\nLV2 run and CLAP process / VST3 process (32-bit buffers, readings reported):\n");
    const std::vector<float>& signal32 = test_signal_float();
    std::vector<float> out32(signal32.size());
    const auto offset = [&](const double* in) { return in - test_signal().data(); };
    for (const std::int32_t n : {32, 512})
    {
        BenchLimiter plugin;
        Vst3Side vst3(plugin, n);
        vst3.take_readings();
        vst3.warm_up();
        Lv2Side lv2(n);
        ClapSide clap(n);
        const auto by_vst3 = [&](const double* in, double*, std::int64_t k)
        {
            const std::ptrdiff_t at = offset(in);
            vst3.process(signal32.data() + at, out32.data() + at, static_cast<std::int32_t>(k));
        };
        const auto by = [&](auto& edition)
        {
            return [&](const double* in, double*, std::int64_t k)
            {
                const std::ptrdiff_t at = offset(in);
                edition.process(signal32.data() + at, out32.data() + at,
                                static_cast<std::int32_t>(k));
            };
        };
        const SideBySide l = side_by_side(n, by_vst3, by(lv2));
        const SideBySide c = side_by_side(n, by_vst3, by(clap));
        std::printf("  %5d frames: VST3 %.1f ns, LV2 %.1f ns, ratio %.2f; VST3 %.1f ns, CLAP %.1f "
                    "ns, ratio %.2f\n",
                    n, l.a, l.b, l.ratio, c.a, c.b, c.ratio);
    }
}

void report_softness()
{
    std::printf("\nSoftness changes, 32-frame blocks at 44100 Hz (one block lasts 726 us, "
                "at 48000 Hz 667 us):\n");
    print_block_times("blocks, no automation", summarise(automated_softness_blocks(0, 20000)));
    print_block_times("blocks, Softness automated on every 64th block",
                      summarise(automated_softness_blocks(64, 20000)));
    print_block_times("blocks, Softness automated on every block",
                      summarise(automated_softness_blocks(1, 20000)));
    print_block_times("48000 Hz, ceiling True peak, every parameter automated per block",
                      summarise(automated_everything_blocks(100000)));
    print_block_times("costliest block: a change, 32 samples in 32 stale slices",
                      summarise(worst_softness_blocks(5000)));
    print_block_times("SetParamFromEditor(Softness) = its lock hold",
                      summarise(editor_softness_calls(5000)));
    long changes = 0;
    bool real_time = false;
    const BlockTimes busy =
        summarise(blocks_while_editor_turns_softness(50000, changes, real_time));
    print_block_times("blocks while the editor turns Softness on another thread", busy);
    std::printf("  (%ld editor changes during those blocks, audio thread at %s priority; longest "
                "block %.3f ms)\n",
                changes, real_time ? "real-time" : "normal", busy.longest_us / 1000);
}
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
    // --side-by-side, --editions or --softness: only that part (after the equality check), no
    // Google Benchmark runs. Without arguments: everything.
    if (argc == 2 && std::string(argv[1]) == "--side-by-side")
    {
        report_side_by_side();
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--editions")
    {
        report_editions();
        return 0;
    }
    if (argc == 2 && std::string(argv[1]) == "--softness")
    {
        report_softness();
        return 0;
    }
    // Google Benchmark's own options (a filter, say) run only its part.
    const bool scenes = argc == 1;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nchain / fused time per block, Google Benchmark's runs (one after the other):\n");
    for (std::int64_t n : kBlockSizes)
    {
        const std::string size = std::to_string(n);
        const double chain = reporter.time("BM_Chain/" + size);
        const double fused = reporter.time("BM_Fused/" + size);
        if (chain > 0 && fused > 0)
            std::printf("  %5lld frames: %.2f\n", static_cast<long long>(n), chain / fused);
    }
    if (scenes)
    {
        report_side_by_side();
        report_editions();
        report_softness();
    }
    return 0;
}
