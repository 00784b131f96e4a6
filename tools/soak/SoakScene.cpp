/*
 * Draws the soak's sequence of steps and its input signal from two separate generators, so how
 * much audio is rendered does not shift the choice of steps. Every draw moves a generator on, so a
 * replay needs the same seed, instance and parameters, and the same order of calls. Next picks a
 * step and, for a block, its length first and then the parameter points that must fall inside it.
 */
#include "SoakScene.h"

#include <algorithm>
#include <cmath>
#include <iterator>

using namespace Steinberg;

namespace soak
{
namespace
{
constexpr double kRates[] = {22050.0, 44100.0, 48000.0, 88200.0, 96000.0, 192000.0};
// The largest entry must stay within the 4096 that kLongestBlock is built from.
constexpr int32 kMaxBlocks[] = {32, 64, 128, 256, 441, 512, 1024, 2048, 4096};
constexpr double kTwoPi = 6.283185307179586;
} // namespace

Scene::Scene(std::uint64_t seed, int instance, const SceneParams& found)
    : params(found), random(seed * 0x100000001B3ull + static_cast<std::uint64_t>(instance) * 2 + 1),
      signalRandom(seed ^ (0xA5A5A5A5ull + static_cast<std::uint64_t>(instance)))
{
    first = NewSetup();
    current = first;
}

void Scene::Next(SceneStep& step)
{
    step.pointCount = 0;
    // One roll against rising limits picks the kind: 0.0045 passes the first two and gives
    // kActivePause, and about 99 in 100 rolls end as blocks.
    const double roll = random.Unit();
    if (roll < 0.002)
    {
        step.kind = SceneStep::kSetup;
        // BlockLength reads current, so later blocks follow the new maximum.
        step.setup = current = NewSetup();
        return;
    }
    if (roll < 0.004)
    {
        step.kind = SceneStep::kProcessingPause;
        return;
    }
    if (roll < 0.006)
    {
        step.kind = SceneStep::kActivePause;
        return;
    }
    if (roll < 0.01)
    {
        step.kind = SceneStep::kStateRoundTrip;
        return;
    }
    step.kind = SceneStep::kBlock;
    step.frames = BlockLength();

    // Sweeps run for a while once started, one point per block at a random offset.
    if (softnessBlocksLeft == 0 && params.softness != Vst::kNoParamId && random.Chance(0.01))
    {
        softnessBlocksLeft = 20 + random.Below(200);
        // A sweep covers the whole range in its blocks, and the clamp holds it at the end: from
        // 0.5 upwards in 100 blocks it reaches 1 after about 50 and stays.
        softnessStep = (random.Chance(0.5) ? 1.0 : -1.0) / softnessBlocksLeft;
    }
    if (softnessBlocksLeft > 0)
    {
        --softnessBlocksLeft;
        softness = std::clamp(softness + softnessStep, 0.0, 1.0);
        AddPoints(step, params.softness, softness);
    }
    if (bypassBlocksLeft == 0 && params.bypass != Vst::kNoParamId && random.Chance(0.004))
    {
        bypassBlocksLeft = 10 + random.Below(40);
        // Heads for the far side: from 0 in 20 blocks the step is 0.05, ending at about 1, so the
        // next sweep goes down.
        bypassStep = (bypass < 0.5 ? 1.0 : -1.0) / bypassBlocksLeft;
    }
    if (bypassBlocksLeft > 0)
    {
        --bypassBlocksLeft;
        bypass = std::clamp(bypass + bypassStep, 0.0, 1.0);
        AddPoints(step, params.bypass, bypass);
    }
    if (params.preset != Vst::kNoParamId && random.Chance(0.003))
        AddPoints(step, params.preset, random.Chance(0.5) ? random.Below(2) : random.Unit());
    if (params.plainCount > 0 && random.Chance(0.3))
    {
        const int changes = 1 + random.Below(3);
        for (int c = 0; c < changes; ++c)
        {
            const double r = random.Unit();
            const double value = r < 0.1 ? 0.0 : (r < 0.2 ? 1.0 : random.Unit());
            AddPoints(step, params.plain[random.Below(params.plainCount)], value);
        }
    }
}

void Scene::Input(double* samples, int frames)
{
    for (int i = 0; i < frames; ++i)
    {
        // The state carries over between calls, so block boundaries leave no mark on the signal.
        if (stretchLeft-- <= 0)
        {
            // A new stretch: silence now and then, else a level up to +6 dBFS.
            stretchLeft = 200 + signalRandom.Below(20000);
            targetLevel = signalRandom.Chance(0.1) ? 0.0 : 2.0 * signalRandom.Unit();
            // In radians per sample, so the pitch scales with the rate: 0.1 is about 764 Hz at 48
            // kHz.
            frequency = 0.001 + 0.2 * signalRandom.Unit();
        }
        // Closes a thousandth of the gap per sample, so a new stretch fades in without a click.
        level += 0.001 * (targetLevel - level);
        phase += frequency;
        if (phase > kTwoPi)
            phase -= kTwoPi;
        // Not scaled by level, so bursts also hit during silence, about one in 2000 samples.
        const double burst = signalRandom.Chance(0.0005) ? 1.5 : 0.0;
        const double noise = 0.05 * (signalRandom.Unit() - 0.5);
        samples[i] = level * std::sin(phase) + burst + noise * level;
    }
}

ProcessingSetup Scene::NewSetup()
{
    ProcessingSetup setup;
    setup.rate = kRates[random.Below(static_cast<int>(std::size(kRates)))];
    setup.maxBlock = kMaxBlocks[random.Below(static_cast<int>(std::size(kMaxBlocks)))];
    setup.sampleSize = random.Chance(0.5) ? 0 : 1; // Steinberg::Vst::kSample32 or kSample64
    return setup;
}

int32 Scene::BlockLength()
{
    const int32 max = current.maxBlock;
    const double r = random.Unit();
    if (r < 0.4)
        return max;
    if (r < 0.7)
        return 1 + random.Below(max);
    if (r < 0.8)
        return 1 + random.Below(std::min<int32>(16, max));
    if (r < 0.9)
        return std::min<int32>(max, 1 << random.Below(13));
    // For 4096 this gives 4097 to 12288, exactly kLongestBlock.
    return max + 1 + random.Below(2 * max); // above the set-up's maximum, as some hosts send
}

// Needs step.frames above 0. Next makes at most six calls per step; five take up to 15 of the 16
// places, so the sixth still gets one point, which carries its value.
void Scene::AddPoints(SceneStep& step, Vst::ParamID id, double value)
{
    // One to three points at rising offsets, the last one with the value (a queue's last point
    // is the one a block ends with).
    const int points = std::min(1 + random.Below(3), SceneStep::kMaxPoints - step.pointCount);
    int32 offsets[3];
    for (int p = 0; p < points; ++p)
        offsets[p] = random.Below(step.frames);
    for (int p = 1; p < points; ++p) // in order (std::sort here trips GCC 12's bounds warning)
        for (int q = p; q > 0 && offsets[q - 1] > offsets[q]; --q)
            std::swap(offsets[q - 1], offsets[q]);
    for (int p = 0; p < points; ++p)
    {
        ParamPoint& point = step.points[step.pointCount++];
        point.id = id;
        point.offset = offsets[p];
        // Earlier points are random detours.
        point.value = p + 1 == points ? value : random.Unit();
    }
}
} // namespace soak
