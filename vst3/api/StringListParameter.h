#pragma once
#include "Parameter.h"

#include <string>
#include <vector>

namespace Steinberg
{
namespace Vst
{
// A discrete parameter whose plain values are the indices of a list of texts; the step count is
// the number of entries minus 1.
class StringListParameter : public Parameter
{
public:
    StringListParameter(const TChar* title, ParamID id, const TChar* units = nullptr,
                        int32 flags = ParameterInfo::kCanAutomate | ParameterInfo::kIsList,
                        UnitID unitId = kRootUnitId, const TChar* shortTitle = nullptr);

    // Appends a copy of `string` (at most 127 units; null is empty).
    void appendString(const TChar* string);
    int32 getStringCount() const { return static_cast<int32>(entries.size()); }
    // Null when `index` is outside the list.
    const TChar* getString(int32 index) const;

    // The entry of the value's index (empty when the list has none).
    void toString(ParamValue value, String128 string) const override;
    // The index of the entry equal to `string`; false when none is.
    bool fromString(const TChar* string, ParamValue& value) const override;

    FOBJECT_CLASS("StringListParameter", Parameter)

protected:
    ~StringListParameter() override = default;

private:
    std::vector<std::u16string> entries;
};
} // namespace Vst
} // namespace Steinberg
