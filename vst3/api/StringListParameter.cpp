/*
 * Turns a parameter's plain value into an index into a list of stored texts, and a text back into
 * a normalised value.
 */
#include "StringListParameter.h"

#include "TextConvert.h"

namespace Steinberg
{
namespace Vst
{
StringListParameter::StringListParameter(const TChar* title, ParamID id, const TChar* units,
                                         int32 flags, UnitID unitId, const TChar* shortTitle)
    : Parameter(title, id, units, 0.0, 0, flags, unitId, shortTitle)
{
}

void StringListParameter::appendString(const TChar* string)
{
    String128 entry;
    copyText(string, entry, 128);
    entries.emplace_back(entry);
    // One entry gives a step count of 0, three give 2.
    info.stepCount = getStringCount() - 1;
}

const TChar* StringListParameter::getString(int32 index) const
{
    if (index < 0 || index >= getStringCount())
        return nullptr;
    return entries[static_cast<size_t>(index)].c_str();
}

void StringListParameter::toString(ParamValue value, String128 string) const
{
    // An index outside the list makes getString return null, which copyText turns into an all-zero
    // text.
    copyText(getString(static_cast<int32>(toPlain(value))), string, 128);
}

bool StringListParameter::fromString(const TChar* string, ParamValue& value) const
{
    if (string == nullptr)
        return false;
    // Scans from the front, so of two equal entries the lower index is found; `value` stays
    // untouched when nothing matches.
    for (int32 i = 0; i < getStringCount(); ++i)
    {
        if (entries[static_cast<size_t>(i)] == string)
        {
            value = toNormalized(i);
            return true;
        }
    }
    return false;
}
} // namespace Vst
} // namespace Steinberg
