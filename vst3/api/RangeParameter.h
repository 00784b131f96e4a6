#pragma once
#include "Parameter.h"

namespace Steinberg
{
namespace Vst
{
// A parameter over a plain range [min, max], mapped linearly (in steps when the step count is
// positive). toPlain and toNormalized are virtual so that a subclass can supply a curve; such a
// subclass sets the default (getInfo().defaultNormalizedValue and setNormalized) after
// construction, because the constructor uses the linear mapping.
class RangeParameter : public Parameter
{
public:
    RangeParameter(const TChar* title, ParamID id, const TChar* units = nullptr,
                   ParamValue minPlain = 0.0, ParamValue maxPlain = 1.0,
                   ParamValue defaultValuePlain = 0.0, int32 stepCount = 0,
                   int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
                   const TChar* shortTitle = nullptr);

    ParamValue getMin() const { return minPlain; }
    ParamValue getMax() const { return maxPlain; }
    void setMin(ParamValue value) { minPlain = value; }
    void setMax(ParamValue value) { maxPlain = value; }

    ParamValue toPlain(ParamValue valueNormalized) const override;
    // Clamped to [0, 1]; 0 for an empty range.
    ParamValue toNormalized(ParamValue plainValue) const override;

    FOBJECT_CLASS("RangeParameter", Parameter)

protected:
    ~RangeParameter() override = default;

    ParamValue minPlain;
    ParamValue maxPlain;
};
} // namespace Vst
} // namespace Steinberg
