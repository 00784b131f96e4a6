#pragma once
#include <cstdint>

class IPlugBase;

// The limiter's parameter table and the conversions its chain shares, whatever the binding.
namespace LimiterParams
{
enum
{
    kAttack = 0,        // ms, 0..100
    kRelease = 1,       // ms, 0..100
    kThreshold = 2,     // dB of power, −40..0
    kSoftness = 3,      // decimal exponent of the knee width, −4..0
    kMakeupGain = 4,    // dB, 0..40
    kCeilingMode = 5,   // "Off", "Sample peak", "True peak"
    kCeiling = 6,       // dB, −20..0
    kGainReduction = 7, // the reading: dB, 0..60
    kNumStoredParams = 5,
    kNumParams = 8,
};

// The ceiling's modes, the values of kCeilingMode.
enum CeilingMode
{
    kCeilingOff = 0,
    kCeilingSamplePeak = 1,
    kCeilingTruePeak = 2,
};
constexpr double kDefaultCeilingDb = -1.0;

// Defines every parameter of plug: the five knobs (continuous, curve 2), the ceiling's mode and
// level, the reduction reading; only the knobs go into the state chunk and presets.
void Define(IPlugBase& plug);

// The one-pole weight for a time constant of ms milliseconds at fs samples per second:
// e^(−1/N) with N = ms × fs ÷ 1000 samples, formed as −1 ÷ ((ms × 0.001) × fs). 0 ms gives 0
// (also for a stored −0, where the quotient would be +∞ and the weight infinite).
double SmoothingFactor(double ms, double fs);

// The reduction of a gain in dB, −20·log10(gain), for the "Gain Reduction" reading: 0 for a
// gain of 1 or more, at most the reading's 60 (also for 0 or NaN). Within 0.001 dB of the exact
// value, with no library call or division: it runs on the audio thread once per block.
double ReductionDb(double gain);

// The sample rate in whole hertz, truncated toward zero; a rate that fits no 32-bit integer
// (or is not a number) gives 0, which the chain refuses to render.
std::int32_t WholeHertz(double fs);
} // namespace LimiterParams
