/*
 * Converts a parameter between normalised values, plain values and display text. toString goes
 * through the virtual toPlain and fromString through the virtual toNormalized, so a subclass that
 * replaces the mapping gets matching text without overriding either. These conversions work on the
 * value passed in and leave the stored one alone.
 */
#include "Parameter.h"

#include "TextConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace Steinberg
{
namespace Vst
{
Parameter::Parameter(const ParameterInfo& parameterInfo)
    : info(parameterInfo), valueNormalized(parameterInfo.defaultNormalizedValue)
{
}

Parameter::Parameter(const TChar* title, ParamID id, const TChar* units,
                     ParamValue defaultValueNormalized, int32 stepCount, int32 flags, UnitID unitId,
                     const TChar* shortTitle)
    : valueNormalized(defaultValueNormalized)
{
    info.id = id;
    copyText(title, info.title, 128);
    copyText(shortTitle, info.shortTitle, 128);
    copyText(units, info.units, 128);
    info.stepCount = stepCount;
    info.defaultNormalizedValue = defaultValueNormalized;
    info.unitId = unitId;
    info.flags = flags;
}

bool Parameter::setNormalized(ParamValue value)
{
    const ParamValue clamped = std::clamp(value, 0.0, 1.0);
    // Compared after clamping: with 1.0 stored, setting 1.5 clamps to 1.0 and reports no change.
    if (clamped == valueNormalized)
        return false;
    valueNormalized = clamped;
    return true;
}

void Parameter::toString(ParamValue value, String128 string) const
{
    formatNumber(toPlain(value), info.stepCount > 0 ? 0 : precision, string);
}

bool Parameter::fromString(const TChar* string, ParamValue& value) const
{
    char8 text[128];
    narrowText(string, text, 128);
    char8* end = nullptr;
    const double plain = std::strtod(text, &end);
    // strtod leaves `end` at the start when it finds no number, which covers empty text.
    if (end == text)
        return false;
    while (*end == ' ')
        ++end;
    // Refuses trailing text such as a unit, and the "inf" and "nan" that strtod accepts.
    if (*end != 0 || !std::isfinite(plain))
        return false;
    value = toNormalized(plain);
    return true;
}

ParamValue Parameter::toPlain(ParamValue value) const
{
    if (info.stepCount <= 0)
        return value;
    // Splits [0, 1] into stepCount + 1 equal bands: with 3 steps, 0.5 gives floor(2.0) = 2. At 1.0
    // the floor gives 4, which the clamp brings back to 3.
    const ParamValue index = std::floor(value * (info.stepCount + 1));
    return std::clamp(index, 0.0, static_cast<ParamValue>(info.stepCount));
}

ParamValue Parameter::toNormalized(ParamValue plainValue) const
{
    if (info.stepCount <= 0)
        return plainValue;
    // Index 2 of 3 gives 0.667, which toPlain turns back into floor(2.67) = 2.
    return std::clamp(plainValue / info.stepCount, 0.0, 1.0);
}

void Parameter::formatNumber(ParamValue number, int32 digits, String128 string)
{
    char8 text[128];
    if (digits > 0)
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(digits), number);
    else if (std::fabs(number) < 2147483648.0)
        std::snprintf(text, sizeof text, "%d", static_cast<int>(number));
    else // beyond int: print the truncated value without converting it
        std::snprintf(text, sizeof text, "%.0f", std::trunc(number));
    widenText(text, string);
}
} // namespace Vst
} // namespace Steinberg
