// The audio block through the CLAP module: the same samples as the VST3 module for the same
// settings, parameter events applied at their sample offsets, bypass, the Gain Reduction reading
// after every block.
#include "clap/tests/ClapFixture.h"
#include "module/tests/ModuleFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
constexpr std::uint32_t kBlock = 256;
constexpr std::size_t kFrames = 8192;

struct Setting
{
    clap_id id;
    double plain;
};
// Limiting that works hard, on every knob.
const Setting kSettings[] = {
    {kAttackId, 0.0},    {kReleaseId, 50.0}, {kThresholdId, -12.0},
    {kSoftnessId, -1.0}, {kMakeupId, 3.0},
};

template <class Sample> std::vector<Sample> Signal()
{
    const std::vector<double> source = TestSignal(kFrames);
    return std::vector<Sample>(source.begin(), source.end());
}

// The signal through the CLAP effect in blocks of kBlock, the settings sent with the first.
template <class Sample> std::vector<Sample> RenderClap(claphost::ClapPlugin& plugin)
{
    const std::vector<Sample> in = Signal<Sample>();
    std::vector<Sample> out(in.size());
    for (const Setting& s : kSettings)
        plugin.Input().AddParamValue(0, s.id, s.plain);
    for (std::size_t at = 0; at < in.size(); at += kBlock)
    {
        clap_process_status status;
        if constexpr (std::is_same_v<Sample, float>)
            status = plugin.Process32(&in[at], &out[at], kBlock);
        else
            status = plugin.Process64(&in[at], &out[at], kBlock);
        EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
    }
    return out;
}

// The same through the VST3 effect, the settings as normalised values before the first block.
template <class Sample> std::vector<Sample> RenderVst3()
{
    constexpr bool kFloat = std::is_same_v<Sample, float>;
    auto plugin = MakeEffect(LoadModule(), kBlock,
                             kFloat ? Steinberg::Vst::kSample32 : Steinberg::Vst::kSample64);
    if (!plugin)
        return {};
    for (const Setting& s : kSettings)
        plugin->SetParam(s.id, plugin->PlainToNormalized(s.id, s.plain));
    const std::vector<Sample> in = Signal<Sample>();
    std::vector<Sample> out(in.size());
    for (std::size_t at = 0; at < in.size(); at += kBlock)
    {
        const Sample* inputs[] = {&in[at]};
        Sample* outputs[] = {&out[at]};
        if constexpr (kFloat)
            plugin->Process32(inputs, outputs, kBlock);
        else
            plugin->Process64(inputs, outputs, kBlock);
    }
    return out;
}

template <class Sample> void ExpectSameAsVst3(double tolerance)
{
    auto plugin = MakeClapEffect(LoadClapModule(), kBlock);
    ASSERT_TRUE(plugin);
    const std::vector<Sample> clap = RenderClap<Sample>(*plugin);
    const std::vector<Sample> vst3 = RenderVst3<Sample>();
    ASSERT_EQ(clap.size(), vst3.size());
    double largestOut = 0.0;
    for (std::size_t i = 0; i < clap.size(); ++i)
    {
        ASSERT_NEAR(clap[i], vst3[i], tolerance) << "frame " << i;
        largestOut = std::max(largestOut, std::fabs(static_cast<double>(clap[i])));
    }
    EXPECT_GT(largestOut, 0.1); // the comparison saw sound
    EXPECT_EQ(plugin->Host().Misbehaviours(), 0);
}
} // namespace

TEST(ClapProcess, SameAsVst3For32And64BitBlocks)
{
    // The plain values reach the VST3 effect through the normalised curve: both sides agree to
    // the precision of the samples.
    ExpectSameAsVst3<float>(1e-6);
    ExpectSameAsVst3<double>(1e-9);
}

TEST(ClapProcess, EventsApplyAtTheirSampleOffsets)
{
    auto module = LoadClapModule();
    const std::vector<float> in = Signal<float>();
    constexpr std::uint32_t kAt = 200;
    constexpr std::uint32_t kLong = 512;

    // One block with the change at kAt, against the block cut at kAt with the change at the start
    // of its second part, and against no change at all.
    auto inBlock = MakeClapEffect(module, kLong);
    auto cut = MakeClapEffect(module, kLong);
    auto unchanged = MakeClapEffect(module, kLong);
    ASSERT_TRUE(inBlock && cut && unchanged);
    std::vector<float> a(kLong), b(kLong), c(kLong);
    inBlock->Input().AddParamValue(kAt, kThresholdId, -20.0);
    inBlock->Input().AddParamValue(kAt, kAttackId, 0.0);
    inBlock->Process32(in.data() + 4000, a.data(), kLong);
    cut->Process32(in.data() + 4000, b.data(), kAt);
    cut->Input().AddParamValue(0, kThresholdId, -20.0);
    cut->Input().AddParamValue(0, kAttackId, 0.0);
    cut->Process32(in.data() + 4000 + kAt, b.data() + kAt, kLong - kAt);
    unchanged->Process32(in.data() + 4000, c.data(), kLong);

    EXPECT_EQ(a, b);
    EXPECT_TRUE(std::equal(a.begin(), a.begin() + kAt, c.begin()));
    EXPECT_FALSE(std::equal(a.begin() + kAt, a.end(), c.begin() + kAt));
    EXPECT_EQ(inBlock->Value(kThresholdId), -20.0);
}

TEST(ClapProcess, InPlaceBypassAndErrors)
{
    auto module = LoadClapModule();
    const std::vector<float> in = Signal<float>();

    // In place (one buffer for both ports) gives the samples of separate buffers.
    auto separate = MakeClapEffect(module, kBlock);
    auto inPlace = MakeClapEffect(module, kBlock);
    ASSERT_TRUE(separate && inPlace);
    std::vector<float> out(kBlock);
    std::vector<float> shared(in.begin() + 4000, in.begin() + 4000 + kBlock);
    separate->Input().AddParamValue(0, kThresholdId, -12.0);
    inPlace->Input().AddParamValue(0, kThresholdId, -12.0);
    separate->Process32(in.data() + 4000, out.data(), kBlock);
    inPlace->Process32(shared.data(), shared.data(), kBlock);
    EXPECT_EQ(out, shared);

    // Bypassed (without latency) the input passes unchanged.
    separate->Input().AddParamValue(0, kBypassId, 1.0);
    separate->Process32(in.data() + 4000, out.data(), kBlock);
    EXPECT_TRUE(std::equal(out.begin(), out.end(), in.begin() + 4000));
    EXPECT_EQ(separate->Value(kBypassId), 1.0);

    // Without activation, and without an output buffer, there is nothing to process.
    auto inactive = MakeClapEffect(module);
    ASSERT_TRUE(inactive);
    EXPECT_EQ(inactive->Process32(in.data(), out.data(), kBlock), CLAP_PROCESS_ERROR);
    clap_process_t empty{};
    empty.frames_count = kBlock;
    EXPECT_EQ(separate->Raw()->process(separate->Raw(), &empty), CLAP_PROCESS_ERROR);
}

TEST(ClapProcess, GainReductionAfterEveryBlock)
{
    auto plugin = MakeClapEffect(LoadClapModule(), kBlock);
    ASSERT_TRUE(plugin);
    const std::vector<float> in = Signal<float>();
    std::vector<float> out(kBlock);
    plugin->Input().AddParamValue(0, kThresholdId, -20.0);
    double largest = 0.0;
    for (std::size_t at = 0; at + kBlock <= in.size(); at += kBlock)
    {
        plugin->Process32(&in[at], out.data(), kBlock);
        const auto readings = plugin->Output().ValuesOf(kGainReductionId);
        ASSERT_EQ(readings.size(), 1u) << "block at " << at;
        ASSERT_EQ(plugin->Output().Count(), 1u);
        EXPECT_EQ(readings[0].header.time, kBlock - 1);
        EXPECT_EQ(readings[0].header.flags & CLAP_EVENT_DONT_RECORD, CLAP_EVENT_DONT_RECORD);
        EXPECT_EQ(readings[0].value, plugin->Value(kGainReductionId));
        largest = std::max(largest, readings[0].value);
    }
    EXPECT_GT(largest, 3.0); // the burst is limited by several dB
}

TEST(ClapProcess, CeilingLatencyRestartsAndDelays)
{
    auto module = LoadClapModule();
    constexpr double kRate = 48000.0;
    auto plugin = MakeClapEffect(module, kBlock, kRate);
    ASSERT_TRUE(plugin);
    claphost::ClapHost& host = plugin->Host();
    const auto* latency = plugin->Ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    EXPECT_EQ(latency->get(plugin->Raw()), 0u); // the ceiling is off

    // Turned on while processing: the host is asked, from its main thread, to restart.
    std::vector<float> in(kBlock), out(kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
        in[i] = 0.1f * static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    plugin->Input().AddParamValue(10, kCeilingModeId, 2.0);
    plugin->Process32(in.data(), out.data(), kBlock);
    EXPECT_EQ(host.restartRequests, 0);
    host.RunLoopOnce();
    EXPECT_EQ(host.restartRequests, 1);
    plugin->Deactivate();
    ASSERT_TRUE(plugin->Activate(kRate, 1, kBlock));
    EXPECT_EQ(host.latencyChanged, 1);
    const std::uint32_t lookahead = latency->get(plugin->Raw());
    EXPECT_GT(lookahead, 0u);
    EXPECT_LE(lookahead, 72u); // 1.5 ms

    // Bypassed, the dry signal is delayed by the same latency.
    plugin->Input().AddParamValue(0, kBypassId, 1.0);
    std::vector<float> impulse(kBlock, 0.0f);
    impulse[3] = 1.0f;
    plugin->Process32(impulse.data(), out.data(), kBlock);
    for (std::size_t i = 0; i < kBlock; ++i)
        ASSERT_EQ(out[i], i == 3 + lookahead ? 1.0f : 0.0f) << "frame " << i;
    EXPECT_EQ(plugin->Host().Misbehaviours(), 0);
}
