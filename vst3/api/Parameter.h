#pragma once
#include "FObject.h"
#include "IEditController.h"

namespace Steinberg
{
namespace Vst
{
// One host-visible parameter: its ParameterInfo, current normalised value and display precision.
// A continuous parameter (step count 0) maps normalised to plain as the identity; a discrete one
// (step count n) to the step index 0..n. Subclasses supply other mappings and texts.
// Not locked: the owner serialises access.
class Parameter : public FObject
{
public:
    Parameter() = default;
    explicit Parameter(const ParameterInfo& info);
    // Texts are copied (at most 127 units); null texts are empty. The value starts at the default.
    Parameter(const TChar* title, ParamID id, const TChar* units = nullptr,
              ParamValue defaultValueNormalized = 0.0, int32 stepCount = 0,
              int32 flags = ParameterInfo::kCanAutomate, UnitID unitId = kRootUnitId,
              const TChar* shortTitle = nullptr);

    const ParameterInfo& getInfo() const { return info; }
    // For adjustments after construction (e.g. a default from a subclass's own mapping).
    ParameterInfo& getInfo() { return info; }
    UnitID getUnitID() const { return info.unitId; }
    void setUnitID(UnitID unitId) { info.unitId = unitId; }
    // Decimals of the display text.
    int32 getPrecision() const { return precision; }
    void setPrecision(int32 digits) { precision = digits; }

    ParamValue getNormalized() const { return valueNormalized; }
    // Stores `value` clamped to [0, 1]; true when the stored value changed.
    virtual bool setNormalized(ParamValue value);

    // Display text of `value` (normalised): toPlain(value) with getPrecision() decimals, without
    // decimals for a discrete parameter.
    virtual void toString(ParamValue value, String128 string) const;
    // Reads a plain number (leading and trailing spaces allowed) into a normalised value;
    // false, leaving `value` untouched, when the text is not a number.
    virtual bool fromString(const TChar* string, ParamValue& value) const;
    virtual ParamValue toPlain(ParamValue valueNormalized) const;
    virtual ParamValue toNormalized(ParamValue plainValue) const;

    FOBJECT_CLASS("Parameter", FObject)

protected:
    ~Parameter() override = default;

    // Writes `number` with `digits` decimals, or truncated toward zero when digits is 0 or
    // less, into `string`.
    static void formatNumber(ParamValue number, int32 digits, String128 string);

    ParameterInfo info{};
    ParamValue valueNormalized = 0.0;
    int32 precision = 4;
};
} // namespace Vst
} // namespace Steinberg
