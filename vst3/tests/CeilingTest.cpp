// The output ceiling as a host meets it: its parameters, latency and notices, the reading,
// the state blob, and the output it keeps under the ceiling.
#include "module/tests/ModuleFixture.h"
#include "plugin/ZarvoLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace Steinberg;
using namespace vst3host;

namespace
{
constexpr Vst::ParamID kModeId = 5;
constexpr Vst::ParamID kCeilingId = 6;
constexpr Vst::ParamID kReadingId = 7;
constexpr double kSamplePeak = 0.5; // the list's normalised values
constexpr double kTruePeak = 1.0;

// Ceiling level in dB as the host's normalised value (−20 .. 0, linear).
double CeilingNormalized(double db)
{
    return (db + 20.0) / 20.0;
}

template <class Sample>
std::vector<double> Play(Vst3Plugin& plugin, const std::vector<double>& in, std::size_t block)
{
    std::vector<double> out(in.size());
    std::vector<Sample> inBlock(block), outBlock(block);
    for (std::size_t pos = 0; pos < in.size(); pos += block)
    {
        const std::size_t n = std::min(block, in.size() - pos);
        for (std::size_t i = 0; i < n; ++i)
            inBlock[i] = static_cast<Sample>(in[pos + i]);
        const Sample* ins[] = {inBlock.data()};
        Sample* outs[] = {outBlock.data()};
        tresult result = kResultFalse;
        if constexpr (sizeof(Sample) == 4)
            result = plugin.Process32(ins, outs, static_cast<int32>(n));
        else
            result = plugin.Process64(ins, outs, static_cast<int32>(n));
        EXPECT_EQ(result, kResultOk);
        for (std::size_t i = 0; i < n; ++i)
            out[pos + i] = outBlock[i];
    }
    return out;
}

std::vector<double> Sine(std::size_t frames, double amplitude, double hz, double rate)
{
    std::vector<double> x(frames);
    for (std::size_t i = 0; i < frames; ++i)
        x[i] = amplitude * std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate);
    return x;
}

double Peak(const std::vector<double>& x, std::size_t from)
{
    double peak = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        peak = std::max(peak, std::abs(x[i]));
    return peak;
}

std::unique_ptr<Vst3Plugin> SetUpAt48k(int32 sampleSize)
{
    std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    if (!plugin)
        return plugin;
    std::string error;
    EXPECT_TRUE(plugin->Setup(48000.0, 256, sampleSize, error)) << error;
    return plugin;
}
} // namespace

TEST(Ceiling, LatencyFollowsTheModeAndTheHostIsTold)
{
    const std::unique_ptr<Vst3Plugin> plugin = SetUpAt48k(Vst::kSample64);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->Processor()->getLatencySamples(), 0u);
    const struct
    {
        double mode;
        Zarvo::CeilingLimiter::Mode dsp;
        double mostMs;
    } modes[] = {{kSamplePeak, Zarvo::CeilingLimiter::kSamplePeak, 1.0},
                 {kTruePeak, Zarvo::CeilingLimiter::kTruePeak, 1.5},
                 {0.0, Zarvo::CeilingLimiter::kOff, 0.0}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        const std::size_t restarts = plugin->Handler().Restarts().size();
        ASSERT_TRUE(plugin->SetParam(kModeId, m.mode));
        const uint32 latency = plugin->Processor()->getLatencySamples();
        EXPECT_EQ(latency,
                  static_cast<uint32>(Zarvo::CeilingLimiter::latency_samples(m.dsp, 48000.0)));
        EXPECT_LE(latency, m.mostMs * 48.0);
        ASSERT_EQ(plugin->Handler().Restarts().size(), restarts + 1);
        EXPECT_EQ(plugin->Handler().Restarts().back(), Vst::kLatencyChanged);

        // The delay measured in the output is the reported one: a lone click (far under the
        // ceiling) comes out `latency` samples late.
        std::vector<double> click(2048, 0.0);
        click[1000] = 0.25;
        const std::vector<double> out = Play<double>(*plugin, click, 256);
        const auto loudest = std::max_element(
            out.begin(), out.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
        EXPECT_EQ(loudest - out.begin(), 1000 + static_cast<long>(latency));

        // Bypassed, the plug-in keeps its latency and its delay, the click untouched.
        ASSERT_TRUE(plugin->SetParam(kBypass, 1.0));
        const std::vector<double> bypassed = Play<double>(*plugin, click, 256);
        EXPECT_EQ(plugin->Processor()->getLatencySamples(), latency);
        EXPECT_EQ(bypassed[1000 + latency], 0.25);
        ASSERT_TRUE(plugin->SetParam(kBypass, 0.0));
    }
}

TEST(Ceiling, OutputStaysUnderTheCeilingAndTheReadingAddsBothReductions)
{
    for (const int32 sampleSize : {Vst::kSample32, Vst::kSample64})
    {
        SCOPED_TRACE(sampleSize);
        const std::unique_ptr<Vst3Plugin> plugin = SetUpAt48k(sampleSize);
        ASSERT_TRUE(plugin);
        // Threshold −6 dB, Attack 0: the chain takes a 0 dBFS sine down by 6 dB; 10 dB of
        // Makeup Gain brings it to +4 dBFS, and a −1 dB ceiling takes 5 dB more.
        ASSERT_TRUE(plugin->SetParam(kAttackId, 0.0));
        ASSERT_TRUE(plugin->SetParam(kThresholdId, std::sqrt(34.0 / 40.0)));
        ASSERT_TRUE(plugin->SetParam(kMakeupId, std::sqrt(10.0 / 40.0)));
        ASSERT_TRUE(plugin->SetParam(kModeId, kSamplePeak)); // the level at its default, −1 dB
        const std::vector<double> out =
            sampleSize == Vst::kSample32
                ? Play<float>(*plugin, Sine(48000, 1.0, 997.0, 48000.0), 256)
                : Play<double>(*plugin, Sine(48000, 1.0, 997.0, 48000.0), 256);
        // From the end of the crossfade that switched it on.
        EXPECT_LE(Peak(out, 2400), std::pow(10.0, -1.0 / 20.0) + 1e-7);
        EXPECT_GT(Peak(out, 24000), std::pow(10.0, -1.1 / 20.0));

        // The last block's reading: about 6 dB of the chain and 5 dB of the ceiling.
        HostParameterChanges& reported = plugin->OutputChanges();
        double reading = -1.0;
        for (int32 i = 0; i < reported.getParameterCount(); ++i)
        {
            Vst::IParamValueQueue* queue = reported.getParameterData(i);
            int32 offset = 0;
            Vst::ParamValue value = 0.0;
            if (queue->getParameterId() == kReadingId && queue->getPoint(0, offset, value) == 0)
                reading = plugin->NormalizedToPlain(kReadingId, value);
        }
        EXPECT_NEAR(reading, 11.0, 0.3);
    }
}

TEST(Ceiling, StateKeepsTheFirstReleaseBytesAndAddsARecord)
{
    const std::unique_ptr<Vst3Plugin> plugin = SetUpAt48k(Vst::kSample64);
    ASSERT_TRUE(plugin);
    std::vector<std::uint8_t> plain;
    ASSERT_EQ(plugin->GetState(Vst3StateSide::kComponent, plain), kResultOk);
    ASSERT_EQ(plain.size(), 44u); // the ceiling at its defaults adds nothing

    ASSERT_TRUE(plugin->SetParam(kModeId, kTruePeak));
    ASSERT_TRUE(plugin->SetParam(kCeilingId, CeilingNormalized(-3.5)));
    Play<double>(*plugin, std::vector<double>(256, 0.0), 256);
    std::vector<std::uint8_t> withCeiling;
    ASSERT_EQ(plugin->GetState(Vst3StateSide::kComponent, withCeiling), kResultOk);
    ASSERT_EQ(withCeiling.size(), 44u + 24u);
    // The first 44 bytes are what the first release writes (and all it reads).
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), withCeiling.begin()));
    const std::uint8_t tag[8] = {'l', 'i', 'e', 'c', 16, 0, 0, 0};
    EXPECT_TRUE(std::equal(tag, tag + 8, withCeiling.begin() + 44));

    // A first-release blob turns the ceiling off; the new one brings it back, with its latency.
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kComponent, plain), kResultOk);
    EXPECT_EQ(plugin->GetParamNormalized(kModeId), 0.0);
    EXPECT_EQ(plugin->Processor()->getLatencySamples(), 0u);
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kComponent, withCeiling), kResultOk);
    EXPECT_EQ(plugin->GetParamNormalized(kModeId), 1.0);
    EXPECT_DOUBLE_EQ(plugin->NormalizedToPlain(kCeilingId, plugin->GetParamNormalized(kCeilingId)),
                     -3.5);
    EXPECT_EQ(plugin->Processor()->getLatencySamples(),
              static_cast<uint32>(
                  Zarvo::CeilingLimiter::latency_samples(Zarvo::CeilingLimiter::kTruePeak, 48000)));
    std::vector<std::uint8_t> again;
    ASSERT_EQ(plugin->GetState(Vst3StateSide::kComponent, again), kResultOk);
    EXPECT_EQ(again, withCeiling);
    // Presets leave the ceiling alone.
    ASSERT_TRUE(plugin->SetParam(kPreset, 1.0));
    Play<double>(*plugin, std::vector<double>(256, 0.0), 256);
    EXPECT_EQ(plugin->GetParamNormalized(kModeId), 1.0);
}

TEST(Ceiling, OffIsTheChainAloneAndTheReadingIsNotAutomatable)
{
    const std::unique_ptr<Vst3Plugin> on = SetUpAt48k(Vst::kSample64);
    const std::unique_ptr<Vst3Plugin> plain = SetUpAt48k(Vst::kSample64);
    ASSERT_TRUE(on && plain);
    // Switched on and off again: once the crossfade is over the output is the chain's again.
    ASSERT_TRUE(on->SetParam(kModeId, kTruePeak));
    Play<double>(*on, Sine(4800, 0.5, 440.0, 48000.0), 256);
    ASSERT_TRUE(on->SetParam(kModeId, 0.0));
    Play<double>(*on, Sine(4800, 0.5, 440.0, 48000.0), 256);
    Play<double>(*plain, Sine(4800, 0.5, 440.0, 48000.0), 256);
    Play<double>(*plain, Sine(4800, 0.5, 440.0, 48000.0), 256);
    const std::vector<double> signal = Sine(4800, 0.9, 440.0, 48000.0);
    EXPECT_EQ(Play<double>(*on, signal, 256), Play<double>(*plain, signal, 256));

    EXPECT_EQ(on->Controller()->setParamNormalized(kReadingId, 0.5), kResultFalse);
}

TEST(Ceiling, AutomatedCeilingStaysFiniteAndUnderTheRecentLevels)
{
    for (const double mode : {kSamplePeak, kTruePeak})
    {
        for (const int32 sampleSize : {Vst::kSample32, Vst::kSample64})
        {
            SCOPED_TRACE(mode + sampleSize);
            const std::unique_ptr<Vst3Plugin> plugin = SetUpAt48k(sampleSize);
            ASSERT_TRUE(plugin);
            ASSERT_TRUE(plugin->SetParam(kMakeupId, std::sqrt(12.0 / 40.0)));
            ASSERT_TRUE(plugin->SetParam(kModeId, mode));
            const std::vector<double> in = Sine(256 * 200, 0.9, 3001.0, 48000.0);
            std::vector<double> levels; // the ceiling of each block, in dB
            unsigned seed = 12345;
            std::vector<double> out;
            for (std::size_t block = 0; block < 200; ++block)
            {
                // A new level every fourth block, at a random offset in it.
                if (block % 4 == 0)
                {
                    seed = seed * 1103515245u + 12345u;
                    const double db = -20.0 * static_cast<double>((seed >> 8) % 1000) / 1000.0;
                    ASSERT_TRUE(plugin->AddParamPoint(
                        kCeilingId, static_cast<int32>((seed >> 4) % 256), CeilingNormalized(db)));
                    levels.push_back(db);
                }
                else
                {
                    levels.push_back(levels.back());
                }
                const std::vector<double> piece(in.begin() + static_cast<long>(256 * block),
                                                in.begin() + static_cast<long>(256 * (block + 1)));
                const std::vector<double> played = sampleSize == Vst::kSample32
                                                       ? Play<float>(*plugin, piece, 256)
                                                       : Play<double>(*plugin, piece, 256);
                out.insert(out.end(), played.begin(), played.end());
            }
            // The level moves over 10 ms (under two blocks) and the output lags by the
            // lookahead: each block stays under the highest level of the last four.
            for (std::size_t block = 8; block < 200; ++block)
            {
                const double bound = std::pow(
                    10.0, *std::max_element(levels.begin() + static_cast<long>(block - 3),
                                            levels.begin() + static_cast<long>(block + 1)) /
                              20.0);
                for (std::size_t i = 256 * block; i < 256 * (block + 1); ++i)
                {
                    ASSERT_TRUE(std::isfinite(out[i]));
                    ASSERT_LE(std::abs(out[i]), bound + 1e-7) << "block " << block;
                }
            }
        }
    }
}
