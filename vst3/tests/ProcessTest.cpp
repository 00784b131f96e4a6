// The audio component of the module's effect: parameter changes with a block, bypass, presets,
// and the audio itself, compared with the limiter driven directly.
#include "module/tests/ModuleFixture.h"
#include "plugin/ZarvoLimiter.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

using namespace Steinberg;
using namespace vst3host;

namespace
{
// Marks output samples that process must not write. 123 is exact in float as well as in double, so
// a 32-bit buffer still compares equal to it after widening.
constexpr double kUntouched = 123.0;

// The limiter object driven directly, set up as the binding sets it up: preset 0 loaded, then
// the rate and block size of the set-up.
class Reference
{
public:
    // Each Reference owns a fresh limiter, and nothing resets it after this constructor.
    // Successive Run calls therefore continue from the state the previous block left, as a plug-in
    // instance does between process calls.
    explicit Reference(int maxBlock)
    {
        plug.LoadPreset(0);
        plug.SetSampleRate(44100.0);
        plug.SetMaxBlockSize(maxBlock);
        plug.ResetProcessing();
    }
    // Storing the value on the parameter is only half of a change: ParameterChanged must follow
    // with the same index so that the limiter can act on it before the next Run.
    void Set(int paramIdx, double normalized)
    {
        plug.Param(paramIdx)->SetFromNormalized(normalized);
        plug.ParameterChanged(paramIdx);
    }
    // The chain renders `in` in one call.
    std::vector<double> Run(std::vector<double> in)
    {
        std::vector<double> out(in.size());
        // `in` was taken by value, so this points at a private writable copy and the caller's
        // signal stays as it was for later comparisons.
        double* input = in.data();
        double* output = out.data();
        // Held until the function returns, so the whole ProcessBlock call runs under the limiter's
        // lock.
        IPlugLockGuard guard(plug.PluginLock());
        plug.ProcessBlock(&input, &output, static_cast<int>(in.size()));
        return out;
    }
    // What a 32-bit host hears: the input rounded to float, the output too.
    std::vector<double> RunFloat(const std::vector<double>& in)
    {
        // Only the two ends are rounded; the limiter itself still runs on doubles. An effect that
        // did its 32-bit processing in float arithmetic could differ in the last bits and fail the
        // exact comparisons.
        std::vector<double> out = Run(Rounded(in));
        return Rounded(out);
    }
    // Sends each value through float and back. Every float is exact as a double, so the result can
    // be compared with widened 32-bit output without a tolerance.
    static std::vector<double> Rounded(std::vector<double> v)
    {
        for (double& x : v)
            x = static_cast<float>(x);
        return v;
    }

private:
    ZarvoLimiter plug;
};

// Processes `in` through the test host in blocks of `block`.
std::vector<double> RunEffect(Vst3Plugin& plugin, const std::vector<double>& in, std::size_t block,
                              int32 sampleSize)
{
    // Starts at zero, which InactiveOutputBusLeavesHostBuffersUntouched relies on to tell that
    // nothing was written.
    std::vector<double> out(in.size());
    for (std::size_t pos = 0; pos < in.size(); pos += block)
    {
        // The last block takes what is left: 1000 samples in blocks of 256 run as 256, 256, 256
        // and 232.
        const auto n = static_cast<int32>(std::min(block, in.size() - pos));
        if (sampleSize == Vst::kSample64)
        {
            const double* input = in.data() + pos;
            double* output = out.data() + pos;
            // EXPECT rather than ASSERT, because a fatal gtest assertion can only be used in a
            // function that returns void. After a failure the loop goes on and the caller still
            // gets a full-length vector.
            EXPECT_EQ(plugin.Process64(&input, &output, n), kResultOk);
        }
        else
        {
            // The 32-bit path needs its own float buffers for each block; the result is widened
            // back into `out` at the same position.
            std::vector<float> input32(in.begin() + static_cast<std::ptrdiff_t>(pos),
                                       in.begin() + static_cast<std::ptrdiff_t>(pos) + n);
            std::vector<float> output32(static_cast<std::size_t>(n));
            const float* input = input32.data();
            float* output = output32.data();
            EXPECT_EQ(plugin.Process32(&input, &output, n), kResultOk);
            std::copy(output32.begin(), output32.end(),
                      out.begin() + static_cast<std::ptrdiff_t>(pos));
        }
    }
    return out;
}

// Largest absolute value, 0 for an empty vector. A NaN sample is skipped, since std::max keeps its
// first argument when the comparison is false, so this can't serve as a check for NaN.
double Peak(const std::vector<double>& v)
{
    double peak = 0.0;
    for (double x : v)
        peak = std::max(peak, std::fabs(x));
    return peak;
}

// A block handed to process directly, without the test host's checks: one input bus and up to
// three output buses with two channels each, all of `frames` samples (outputs kUntouched).
template <typename Sample> struct RawBlock
{
    // The bus structures point into this object's own arrays and vectors, so a block must be used
    // where it was built: a copy would still refer to the original's pointer tables. `sampleSize`
    // has to agree with `Sample`, as nothing here checks it.
    explicit RawBlock(int32 frames, int32 sampleSize)
        : in(2, std::vector<Sample>(static_cast<std::size_t>(frames), Sample(0.9))),
          out(6, std::vector<Sample>(static_cast<std::size_t>(frames), Sample(kUntouched)))
    {
        for (int c = 0; c < 2; ++c)
            inPointers[c] = in[static_cast<std::size_t>(c)].data();
        for (int c = 0; c < 6; ++c)
            outPointers[c] = out[static_cast<std::size_t>(c)].data();
        SetChannels(inBus, inPointers);
        // Bus b gets the table entries 2b and 2b + 1, so bus 2 owns output channels 4 and 5.
        for (int b = 0; b < 3; ++b)
            SetChannels(outBuses[b], outPointers + 2 * b);
        data.symbolicSampleSize = sampleSize;
        data.numSamples = frames;
        data.numInputs = 1;
        // `outputs` points at all three buses but only one is announced. A test that raises this
        // count to 3 finds the other two already filled in.
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = outBuses;
    }
    static void SetChannels(Vst::AudioBusBuffers& bus, Sample** channels)
    {
        // One channel is declared although the table holds two valid pointers. The second buffer
        // shows a write past the declared count, and a test can raise the count to 2 without
        // further set-up.
        bus.numChannels = 1;
        // Chosen at compile time because only the member that matches `Sample` accepts the
        // pointer; with a plain `if` the other assignment wouldn't compile.
        if constexpr (sizeof(Sample) == sizeof(float))
            bus.channelBuffers32 = channels;
        else
            bus.channelBuffers64 = channels;
    }
    // Reads the vector itself and not `outPointers`, so the buffer can still be checked after a
    // test has nulled or redirected its pointer.
    std::vector<double> Output(std::size_t channel) const
    {
        return std::vector<double>(out[channel].begin(), out[channel].end());
    }

    std::vector<std::vector<Sample>> in;
    std::vector<std::vector<Sample>> out;
    Sample* inPointers[2] = {};
    Sample* outPointers[6] = {};
    Vst::AudioBusBuffers inBus{};
    Vst::AudioBusBuffers outBuses[3]{};
    Vst::ProcessData data{};
};
} // namespace

TEST(Process, OutputEqualsTheLimiterDrivenDirectly)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    const std::vector<double> signal = TestSignal(1000);
    for (const int32 sampleSize : {Vst::kSample64, Vst::kSample32})
    {
        SCOPED_TRACE(sampleSize == Vst::kSample64 ? "64-bit" : "32-bit");
        const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module, 256, sampleSize);
        ASSERT_TRUE(plugin);
        // The effect gets the signal in four blocks while the reference renders it in one call, so
        // equality also shows that the block boundaries leave no trace in the output.
        const std::vector<double> out = RunEffect(*plugin, signal, 256, sampleSize);
        Reference reference(256);
        const std::vector<double> expected =
            sampleSize == Vst::kSample64 ? reference.Run(signal) : reference.RunFloat(signal);
        EXPECT_EQ(out, expected);
        // Without this the comparison above would also hold if both sides passed the signal
        // straight through.
        EXPECT_LT(Peak(out), 0.7 * Peak(signal)); // it did limit
    }
}

TEST(Process, TwoInstancesRunApart)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    const std::unique_ptr<Vst3Plugin> a = MakeEffect(module, 128);
    const std::unique_ptr<Vst3Plugin> b = MakeEffect(module, 128);
    ASSERT_TRUE(a && b);
    // Only `b` is changed, so state shared between the instances would pull `a` away from its
    // reference.
    b->SetParam(kMakeupId, 0.5);
    Reference referenceA(128);
    Reference referenceB(128);
    referenceB.Set(kMakeupId, 0.5);
    const std::vector<double> signal = TestSignal(512);
    // The instances take turns over four blocks of 128, so anything one leaves behind in shared
    // state would reach the other's next block.
    for (std::size_t pos = 0; pos < signal.size(); pos += 128)
    {
        const std::vector<double> block(signal.begin() + static_cast<std::ptrdiff_t>(pos),
                                        signal.begin() + static_cast<std::ptrdiff_t>(pos) + 128);
        EXPECT_EQ(RunEffect(*a, block, 128, Vst::kSample64), referenceA.Run(block));
        EXPECT_EQ(RunEffect(*b, block, 128, Vst::kSample64), referenceB.Run(block));
    }
}

TEST(Process, AutomationAppliesTheLastPointToTheWholeBlock)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule(), 256);
    ASSERT_TRUE(plugin);
    // The three points differ in value, so the output tells which was used. The one at offset 200
    // wins and counts from sample 0: the reference has 0.5 set before it renders anything.
    plugin->AddParamPoint(kThresholdId, 0, 1.0);
    plugin->AddParamPoint(kThresholdId, 100, 0.2);
    plugin->AddParamPoint(kThresholdId, 200, 0.5);
    const std::vector<double> signal = TestSignal(256);
    const std::vector<double> out = RunEffect(*plugin, signal, 256, Vst::kSample64);
    Reference reference(256);
    reference.Set(kThresholdId, 0.5);
    EXPECT_EQ(out, reference.Run(signal));
    // The last point also remains as the parameter's value once the block is done.
    EXPECT_DOUBLE_EQ(plugin->GetParamNormalized(kThresholdId), 0.5);
}

TEST(Process, BypassAboveOneHalf)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    // 1.5 is exact in float, so a bypassed 32-bit block can equal the input bit for bit. It is
    // also loud enough that the limiter must change it, which the rows without bypass depend on.
    const std::vector<double> loud(64, 1.5);
    const struct
    {
        double value;
        bool bypassed;
    } cases[] = {{1.0, true}, {0.5, false}, {0.5000001, true}, {0.0, false}};
    for (const int32 sampleSize : {Vst::kSample64, Vst::kSample32})
    {
        SCOPED_TRACE(sampleSize == Vst::kSample64 ? "64-bit" : "32-bit");
        const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module, 64, sampleSize);
        ASSERT_TRUE(plugin);
        for (const auto& c : cases)
        {
            SCOPED_TRACE(c.value);
            plugin->AddParamPoint(kBypass, 0, c.value);
            const std::vector<double> out = RunEffect(*plugin, loud, 64, sampleSize);
            // The value read back is snapped to the switch's state: 0.5000001 was sent, but 1.0 is
            // reported.
            EXPECT_EQ(plugin->GetParamNormalized(kBypass), c.bypassed ? 1.0 : 0.0);
            // Checks both directions: a bypassed block must equal the input and any other block
            // must differ from it.
            EXPECT_EQ(out == loud, c.bypassed);
        }
    }
}

TEST(Process, PresetChosenByNormalizedValueAndReportedToTheHost)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule(), 64);
    ASSERT_TRUE(plugin);
    // Lies apart from both presets' attack values, sqrt(0.1) (about 0.316) and 0.0, so an attack
    // still at 0.3 means that no preset was loaded.
    const double untouched = 0.3;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Hosts send preset i of a list as i / (count - 1): 0.0 and 1.0 for the two presets.
    const struct
    {
        double value;
        double attack; // normalised attack afterwards
    } cases[] = {
        {0.0, std::sqrt(0.1)}, {0.49, std::sqrt(0.1)}, {0.5, 0.0},       {0.99, 0.0}, {1.0, 0.0},
        {1.5, untouched},      {-0.7, untouched},      {nan, untouched},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        // Puts the attack back for every row, since the row before may have loaded a preset over
        // it.
        plugin->Controller()->setParamNormalized(kAttackId, untouched);
        // An offset other than 0 lets the check below tell the preset's reports from the reduction
        // reading at offset 0.
        plugin->AddParamPoint(kPreset, 17, c.value);
        RunEffect(*plugin, std::vector<double>(64, 0.0), 64, Vst::kSample64);
        EXPECT_DOUBLE_EQ(plugin->GetParamNormalized(kAttackId), c.attack);

        // A preset that loads tells the host every knob's new value at the preset's offset, so
        // the host's controls follow; otherwise the block reports only the reduction reading
        // (parameter 7, at offset 0), as every block does.
        HostParameterChanges& reported = plugin->OutputChanges();
        // The exact comparison is sound because the rows that load nothing hold a copy of this
        // same constant.
        const bool loaded = c.attack != untouched;
        int32 knobs = 0;
        bool reading = false;
        for (int32 i = 0; i < reported.getParameterCount(); ++i)
        {
            Vst::IParamValueQueue* queue = reported.getParameterData(i);
            ASSERT_NE(queue, nullptr);
            ASSERT_EQ(queue->getPointCount(), 1);
            int32 offset = 0;
            // Outside the normalised range, so a getPoint that succeeds without filling in the
            // value can't pass for a real report.
            Vst::ParamValue value = -1.0;
            ASSERT_EQ(queue->getPoint(0, offset, value), kResultOk);
            if (queue->getParameterId() == 7)
            {
                reading = true;
                EXPECT_EQ(offset, 0);
                continue;
            }
            // `knobs` is both the count so far and the next id expected, so the reports must come
            // as 0, 1, 2, 3, 4 without gaps or repeats. The reading skips this step and may stand
            // anywhere among them.
            EXPECT_EQ(queue->getParameterId(), static_cast<Vst::ParamID>(knobs));
            EXPECT_EQ(offset, 17);
            EXPECT_DOUBLE_EQ(value, plugin->GetParamNormalized(queue->getParameterId()));
            ++knobs;
        }
        EXPECT_EQ(knobs, loaded ? 5 : 0);
        EXPECT_TRUE(reading);
    }
}

TEST(Process, SetupProcessingClearsBypass)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule(), 64);
    ASSERT_TRUE(plugin);
    plugin->AddParamPoint(kBypass, 0, 1.0);
    RunEffect(*plugin, std::vector<double>(64, 0.0), 64, Vst::kSample64);
    // Makes sure that bypass was really on; otherwise the final check would pass without showing
    // anything.
    ASSERT_EQ(plugin->GetParamNormalized(kBypass), 1.0);
    std::string error;
    ASSERT_TRUE(plugin->Setup(48000.0, 64, Vst::kSample64, error)) << error;
    EXPECT_EQ(plugin->GetParamNormalized(kBypass), 0.0);
}

TEST(Process, InactiveOutputBusLeavesHostBuffersUntouched)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    for (const int32 sampleSize : {Vst::kSample64, Vst::kSample32})
    {
        SCOPED_TRACE(sampleSize);
        const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module, 64, sampleSize);
        ASSERT_TRUE(plugin);
        // Switched off after MakeEffect, while RunEffect still hands over a buffer for the bus.
        // process must answer kResultOk and write nothing; in the 32-bit pass the zeros left over
        // are those of RunEffect's float buffer, copied back.
        ASSERT_EQ(plugin->Component()->activateBus(Vst::kAudio, Vst::kOutput, 0, false), kResultOk);
        const std::vector<double> signal = TestSignal(64);
        EXPECT_EQ(RunEffect(*plugin, signal, 64, sampleSize),
                  std::vector<double>(64, 0.0) /* RunEffect's output starts zeroed */);
    }
}

// Blocks longer than the set-up's maximum: rendered in pieces, with the unsplit result, also in
// place on 64-bit buffers.
TEST(Process, LongBlocksEqualUnsplitProcessing)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    const std::vector<double> signal = TestSignal(1000);
    {
        const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module, 64, Vst::kSample64);
        ASSERT_TRUE(plugin);
        RawBlock<double> block(1000, Vst::kSample64);
        block.in[0] = signal;
        // Taken after the assignment above, so the pointers match the vector's current storage.
        // With input and output on the same memory, a piece that wrote beyond its own samples
        // would spoil input that is still to be read.
        block.inPointers[0] = block.outPointers[0] = block.in[0].data(); // in place
        EXPECT_EQ(plugin->Processor()->process(block.data), kResultOk);
        // The result is in the input vector here, since the output pointer was redirected to it.
        // `signal` still holds the original samples for the reference.
        EXPECT_EQ(block.in[0], Reference(1000).Run(signal));
    }
    {
        const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module, 64, Vst::kSample32);
        ASSERT_TRUE(plugin);
        RawBlock<float> block(1000, Vst::kSample32);
        // Copies into the existing storage, which narrows to float and keeps `inPointers[0]`
        // valid.
        std::copy(signal.begin(), signal.end(), block.in[0].begin());
        EXPECT_EQ(plugin->Processor()->process(block.data), kResultOk);
        EXPECT_EQ(block.Output(0), Reference(1000).RunFloat(signal));
    }
}

// Before any setupProcessing the default set-up applies: 32-bit blocks of up to 1024 samples at
// 44100 Hz; a longer block is split like any other.
TEST(Process, BlockBeforeSetupUsesTheDefaultSetup)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module);
    ASSERT_TRUE(plugin);
    // No set-up call is made here, so the buses are switched on by hand; an inactive output bus
    // would leave the buffer untouched.
    plugin->Component()->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    plugin->Component()->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    // Well over the default maximum of 1024: cut at that size, it makes pieces of 1024, 1024 and
    // 952.
    const std::vector<double> signal = TestSignal(3000);
    RawBlock<float> block(3000, Vst::kSample32);
    std::copy(signal.begin(), signal.end(), block.in[0].begin());
    EXPECT_EQ(plugin->Processor()->process(block.data), kResultOk);
    EXPECT_EQ(block.Output(0), Reference(3000).RunFloat(signal));
}

TEST(Process, OddHostBuffersAreHandledSafely)
{
    enum Expect
    {
        kLimited, // output channel 0 is the limited input
        kSilent,  // output channel 0 is the limited silence (the input is missing)
        kLeft,    // output channel 0 is untouched
    };
    using Change = std::function<void(RawBlock<double>&)>;
    const struct
    {
        const char* name;
        Change change;
        Expect expect;
    } cases[] = {
        {"as declared", [](RawBlock<double>&) {}, kLimited},
        {"no samples", [](RawBlock<double>& b) { b.data.numSamples = 0; }, kLeft},
        {"negative samples", [](RawBlock<double>& b) { b.data.numSamples = -5; }, kLeft},
        {"no input bus", [](RawBlock<double>& b) { b.data.numInputs = 0; }, kSilent},
        {"no input array", [](RawBlock<double>& b) { b.data.inputs = nullptr; }, kSilent},
        {"no input channel table", [](RawBlock<double>& b) { b.inBus.channelBuffers64 = nullptr; },
         kSilent},
        {"null input channel", [](RawBlock<double>& b) { b.inPointers[0] = nullptr; }, kSilent},
        {"no output bus", [](RawBlock<double>& b) { b.data.numOutputs = 0; }, kLeft},
        {"no output array", [](RawBlock<double>& b) { b.data.outputs = nullptr; }, kLeft},
        {"no output channel table",
         [](RawBlock<double>& b) { b.outBuses[0].channelBuffers64 = nullptr; }, kLeft},
        {"null output channel", [](RawBlock<double>& b) { b.outPointers[0] = nullptr; }, kLeft},
        {"negative channel count", [](RawBlock<double>& b) { b.outBuses[0].numChannels = -3; },
         kLeft},
        {"three output buses", [](RawBlock<double>& b) { b.data.numOutputs = 3; }, kLimited},
        {"two channels per bus",
         [](RawBlock<double>& b) { b.inBus.numChannels = b.outBuses[0].numChannels = 2; },
         kLimited},
        {"32-bit data in a 64-bit set-up",
         [](RawBlock<double>& b) { b.data.symbolicSampleSize = Vst::kSample32; }, kLeft},
    };
    const std::shared_ptr<Vst3Module> module = LoadModule();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new instance for each row, so no state from an odd call reaches the next one and a
        // fresh Reference is the right comparison.
        const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(module, 64);
        ASSERT_TRUE(plugin);
        // 100 samples against a set-up maximum of 64, so each row with samples to render also
        // exceeds the maximum.
        RawBlock<double> block(100, Vst::kSample64);
        // Applied after the constructor has wired everything, so each row departs from a valid
        // block only in what it changes.
        c.change(block);
        // Every row is answered with kResultOk, even where nothing can be rendered; the buffers
        // alone show what was done.
        EXPECT_EQ(plugin->Processor()->process(block.data), kResultOk);
        const std::vector<double> input(block.in[0].begin(), block.in[0].end());
        const std::vector<double> expected = c.expect == kLimited ? Reference(100).Run(input)
                                             : c.expect == kSilent
                                                 ? std::vector<double>(100, 0.0)
                                                 : std::vector<double>(100, kUntouched);
        EXPECT_EQ(block.Output(0), expected);
        // The effect writes only the first channel of the first bus. Channel 1 would show a write
        // to that bus's second channel, and 2 to 5 a write to the extra buses, also in the rows
        // that declare them.
        for (std::size_t channel = 1; channel < 6; ++channel)
            EXPECT_EQ(block.Output(channel), std::vector<double>(100, kUntouched)) << channel;
    }
}
