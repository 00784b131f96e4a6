/*
 * Maps a plain range linearly onto normalised values, taking the step index from Parameter when
 * the parameter is discrete.
 */
#include "RangeParameter.h"

#include <algorithm>
#include <cmath>

namespace Steinberg
{
namespace Vst
{
RangeParameter::RangeParameter(const TChar* title, ParamID id, const TChar* units,
                               ParamValue minValue, ParamValue maxValue,
                               ParamValue defaultValuePlain, int32 stepCount, int32 flags,
                               UnitID unitId, const TChar* shortTitle)
    : Parameter(title, id, units, 0.0, stepCount, flags, unitId, shortTitle), minPlain(minValue),
      maxPlain(maxValue)
{
    // The base constructor received 0.0 as a placeholder, since the range is needed to convert the
    // plain default.
    info.defaultNormalizedValue = RangeParameter::toNormalized(defaultValuePlain);
    valueNormalized = info.defaultNormalizedValue;
}

ParamValue RangeParameter::toPlain(ParamValue value) const
{
    if (info.stepCount <= 0)
        return minPlain + value * (maxPlain - minPlain);
    const ParamValue index = Parameter::toPlain(value);
    // With a range of 10 to 20 and 5 steps, 0.5 gives index 3, hence 10 + 3 * 10 / 5 = 16.
    return minPlain + index * (maxPlain - minPlain) / info.stepCount;
}

ParamValue RangeParameter::toNormalized(ParamValue plainValue) const
{
    // An empty range would divide by zero below.
    if (maxPlain == minPlain)
        return 0.0;
    return std::clamp((plainValue - minPlain) / (maxPlain - minPlain), 0.0, 1.0);
}
} // namespace Vst
} // namespace Steinberg
