#include "plugin/LimiterParams.h"

#include "framework/IPlugBase.h"

#include <cmath>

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
    return std::exp(-1.0 / (ms * 0.001 * fs));
}

std::int32_t WholeHertz(double fs)
{
    if (!(fs > -2147483648.0 && fs < 2147483648.0))
        return 0;
    return static_cast<std::int32_t>(fs);
}
} // namespace LimiterParams
