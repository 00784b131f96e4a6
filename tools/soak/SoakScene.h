#pragma once
#include "vst3/api/VstTypes.h"

#include <cstdint>

// What one instance's audio thread does, step after step, as a fixed sequence for a seed, so
// that the scene can be played again exactly (the reference replay): blocks of every length from
// 1 to three times the set-up's maximum with parameter changes at random sample offsets (sweeps
// of Softness and Bypass, preset changes, every other parameter now and then), new set-ups
// (32 and 64-bit samples, rates, maximum blocks), setProcessing and setActive toggles and state
// round trips between blocks, and the input signal itself.
namespace soak
{
// splitmix64: small, fast and the same everywhere for a seed.
class SceneRandom
{
public:
    explicit SceneRandom(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next()
    {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 to n − 1 (n > 0).
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }
    // [0, 1)
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    bool Chance(double p) { return Unit() < p; }

private:
    std::uint64_t state;
};

struct ProcessingSetup
{
    double rate = 48000.0;
    Steinberg::int32 maxBlock = 512;
    Steinberg::int32 sampleSize = 1; // Steinberg::Vst::kSample64
};

struct ParamPoint
{
    Steinberg::Vst::ParamID id;
    Steinberg::int32 offset;
    double value;
};

struct SceneStep
{
    enum Kind
    {
        kBlock,
        kSetup, // a new set-up: setProcessing and setActive off, setupProcessing, on again
        kProcessingPause, // setProcessing(false), then (true)
        kActivePause,     // setProcessing(false), setActive(false), then both on again
        kStateRoundTrip,  // getState, then setState of the same bytes
    };
    static constexpr int kMaxPoints = 16;

    Kind kind = kBlock;
    Steinberg::int32 frames = 0; // kBlock
    int pointCount = 0;          // kBlock
    ParamPoint points[kMaxPoints];
    ProcessingSetup setup; // kSetup
};

// The parameters a scene changes, as the host found them: the plug-in's own (Softness among
// them), the bypass switch and the preset selector (kNoParamId when missing).
struct SceneParams
{
    static constexpr int kMaxPlain = 16;
    int plainCount = 0;
    Steinberg::Vst::ParamID plain[kMaxPlain] = {};
    Steinberg::Vst::ParamID softness = Steinberg::Vst::kNoParamId;
    Steinberg::Vst::ParamID bypass = Steinberg::Vst::kNoParamId;
    Steinberg::Vst::ParamID preset = Steinberg::Vst::kNoParamId;
};

class Scene
{
public:
    // The longest block a scene asks for: three times the largest maximum it sets up.
    static constexpr Steinberg::int32 kLongestBlock = 3 * 4096;

    Scene(std::uint64_t seed, int instance, const SceneParams& params);

    // The set-up the instance starts with.
    const ProcessingSetup& First() const { return first; }
    void Next(SceneStep& step);
    // The next `frames` input samples: a tone whose level wanders from silence to about +6 dBFS
    // in stretches, with bursts and some noise, so that the limiter both rests and works.
    void Input(double* samples, int frames);

private:
    ProcessingSetup NewSetup();
    Steinberg::int32 BlockLength();
    void AddPoints(SceneStep& step, Steinberg::Vst::ParamID id, double value);

    SceneParams params;
    SceneRandom random;
    SceneRandom signalRandom;
    ProcessingSetup first;
    ProcessingSetup current;
    // Sweeps over several blocks: Softness up and down its range, Bypass across one half.
    int softnessBlocksLeft = 0;
    double softness = 0.5;
    double softnessStep = 0.0;
    int bypassBlocksLeft = 0;
    double bypass = 0.0;
    double bypassStep = 0.0;
    // The signal.
    double phase = 0.0;
    double frequency = 0.03;
    double level = 0.5;
    double targetLevel = 0.5;
    int stretchLeft = 0;
};
} // namespace soak
