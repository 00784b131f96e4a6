/*
 * Sets up the limiter's parameters and converts their values into what the audio chain uses. The
 * plug-in's constructor runs the set-up first, since editor, presets and the first reset all read
 * parameters. After that the conversions keep no state: a reset takes the whole rate and both
 * smoothing weights from here, and the reduction reading is converted after a block.
 */
#include "plugin/LimiterParams.h"

#include "framework/IPlugBase.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace LimiterParams
{
namespace
{
struct KnobDefinition
{
    const char* name;
    const char* unitLabel;
    double defaultValue;
    double minimum;
    double maximum;
};

// Row order must match the parameter indices 0 to 4, because Define uses the row number as the
// index.
const KnobDefinition kKnobs[kNumStoredParams] = {
    {"Attack", "ms", 10.0, 0.0, 100.0},   {"Release", "ms", 10.0, 0.0, 100.0},
    {"Threshold", "dB", 0.0, -40.0, 0.0}, {"Softness", "-", -2.0, -4.0, 0.0},
    {"Makeup Gain", "-", 0.0, 0.0, 40.0},
};
} // namespace

void Define(IPlugBase& plug)
{
    for (int i = 0; i < kNumStoredParams; ++i)
    {
        const KnobDefinition& p = kKnobs[i];
        plug.Param(i)->DefineContinuous(p.name, p.defaultValue, p.minimum, p.maximum, 0.1,
                                        p.unitLabel, "");
        plug.Param(i)->SetCurve(2.0);
    }
    IPlugParameter& mode = *plug.Param(kCeilingMode);
    mode.DefineList("Ceiling Mode", kCeilingOff, 3);
    mode.SetValueText(kCeilingOff, "Off");
    mode.SetValueText(kCeilingSamplePeak, "Sample peak");
    mode.SetValueText(kCeilingTruePeak, "True peak");
    plug.Param(kCeiling)->DefineContinuous("Ceiling", kDefaultCeilingDb, -20.0, 0.0, 0.1, "dB", "");
    IPlugParameter& reduction = *plug.Param(kGainReduction);
    reduction.DefineContinuous("Gain Reduction", 0.0, 0.0, 60.0, 0.1, "dB", "");
    reduction.SetOutput(true);
    plug.SetStoredParamCount(kNumStoredParams);
}

double SmoothingFactor(double ms, double fs)
{
    if (ms == 0.0)
        return 0.0;
    // For example, 10 ms at 44100 Hz is 441 samples, giving e^(−1/441) ≈ 0.99774.
    return std::exp(-1.0 / (ms * 0.001 * fs));
}

double ReductionDb(double gain)
{
    constexpr double kMostDb = 60.0;
    // Past this test the gain is a positive normal number, which the bit split below relies on.
    if (!(gain > 0.001)) // 60 dB; also 0 and NaN
        return kMostDb;
    if (gain >= 1.0)
        return 0.0;
    // gain = 2^e × m with m in [√½, √2): log2(gain) = e + log2(m), log2(m) = p(m − 1) with p
    // the polynomial of degree 6 through the Chebyshev nodes of that interval (within 2e-6).
    std::uint64_t bits = 0;
    std::memcpy(&bits, &gain, sizeof bits);
    int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
    bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;
    double m = 0.0;
    std::memcpy(&m, &bits, sizeof m);
    // Brings m into the polynomial's interval: 0.9 splits into 2^−1 × 1.8, which becomes 2^0 ×
    // 0.9.
    if (m > 1.4142135623730951)
    {
        m *= 0.5;
        ++e;
    }
    const double x = m - 1.0;
    const double log2m =
        -1.6958884141859574e-06 +
        x * (1.4427095003437826 +
             x * (-0.7210209472286572 +
                  x * (0.4795877722134554 +
                       x * (-0.3693692175744171 +
                            x * (0.3199141276901098 + x * -0.19654827796123167)))));
    const double log2Gain = e + log2m;
    // The factor is 20·log10(2), so a gain of 0.5 gives about 6.02 dB. The cap absorbs polynomial
    // error just above 0.001.
    return std::min(-6.0205999132796239 * log2Gain, kMostDb);
}

std::int32_t WholeHertz(double fs)
{
    // Written negated so that NaN fails too; casting an out-of-range double would be undefined
    // behaviour.
    if (!(fs > -2147483648.0 && fs < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(fs);
}
} // namespace LimiterParams
