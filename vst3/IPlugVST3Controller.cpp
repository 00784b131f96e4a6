// IEditController and IUnitInfo of the binding: host parameters, their conversions, the view,
// units and the preset list.
#include "vst3/IPlugVST3.h"
#include "vst3/IPlugVST3View.h"
#include "vst3/WideText.h"
#include "vst3/api/RangeParameter.h"
#include "vst3/api/StringListParameter.h"
#include "vst3/api/TextConvert.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// A reading is read-only for the host; the others are automatable unless they say not.
int32 FlagsFor(const IPlugParameter& param)
{
    if (param.IsOutput())
        return ParameterInfo::kIsReadOnly;
    return param.Automatable() ? ParameterInfo::kCanAutomate : 0;
}

// A host parameter over a plug-in parameter's range whose normalised mapping bends with the
// parameter's curve, so that the host's own conversions (and its text parsing) agree with the
// plug-in's. Borrows the parameter record, which the plug-in base keeps for the object's life.
class CurvedRangeParameter : public RangeParameter
{
public:
    CurvedRangeParameter(const IPlugParameter& source, ParamID id, UnitID unit)
        : RangeParameter(WideText(source.Name()).chars, id,
                         WideText(source.UnitTextForHost()).chars, source.Min(), source.Max(),
                         source.Default(), 0, FlagsFor(source), unit),
          param(source)
    {
        // The base constructor used the linear mapping for the default.
        const ParamValue defaultNormalized = param.NormalizeValue(param.Default());
        getInfo().defaultNormalizedValue = defaultNormalized;
        setNormalized(defaultNormalized);
        setPrecision(param.Precision());
    }

    ParamValue toPlain(ParamValue normalized) const override
    {
        return param.PlainFromNormalized(normalized);
    }
    ParamValue toNormalized(ParamValue plainValue) const override
    {
        return param.NormalizeValue(plainValue);
    }

private:
    ~CurvedRangeParameter() override = default;

    const IPlugParameter& param;
};

// The unit of a parameter group: 0 for no group, else its 1-based place in the group list,
// appending the group when it is new. The list keeps the parameter's own text.
UnitID UnitForGroup(std::vector<const char*>& groups, const char* group)
{
    if (group == nullptr || group[0] == '\0')
        return kRootUnitId;
    for (std::size_t i = 0; i < groups.size(); ++i)
    {
        if (std::strcmp(groups[i], group) == 0)
            return static_cast<UnitID>(i + 1);
    }
    groups.push_back(group);
    return static_cast<UnitID>(groups.size());
}
} // namespace

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                    String128 string)
{
    if (string == nullptr)
        return kResultFalse;
    if (id == kPresetParamId && HasPresetList())
    {
        const int preset = PresetForValue(valueNormalized);
        if (preset < 0)
            return kResultFalse;
        widenText(PresetName(preset), string);
        return kResultOk;
    }
    const IPlugParameter* param = IsPluginParam(id) ? Param(static_cast<int>(id)) : nullptr;
    if (param == nullptr)
        return kResultFalse;
    char text[32];
    param->FormatValue(valueNormalized, true, text);
    widenText(text, string);
    return kResultOk;
}

ParamValue PLUGIN_API IPlugVST3::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    if (IsPluginParam(id))
        return Param(static_cast<int>(id))->PlainFromNormalized(valueNormalized);
    return SingleComponentEffect::normalizedParamToPlain(id, valueNormalized);
}

ParamValue PLUGIN_API IPlugVST3::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    if (IsPluginParam(id))
        return Param(static_cast<int>(id))->NormalizeValue(plainValue);
    return plainValue;
}

ParamValue PLUGIN_API IPlugVST3::getParamNormalized(ParamID id)
{
    if (id == kBypassParamId)
        return Bypassed() ? 1.0 : 0.0;
    if (IsPluginParam(id))
        return Param(static_cast<int>(id))->NormalizedValue();
    return 0.0;
}

tresult PLUGIN_API IPlugVST3::setParamNormalized(ParamID id, ParamValue value)
{
    if (!IsPluginParam(id))
        return kResultFalse;
    const int paramIdx = static_cast<int>(id);
    IPlugParameter* param = Param(paramIdx);
    if (param->IsOutput())
        return kResultFalse;
    param->SetFromNormalized(value);
    // A change that moves the latency is applied now, so that the host hears of it at once; the
    // same value arriving with a block later changes nothing more.
    if (ParamAffectsLatency(paramIdx))
    {
        {
            IPlugLockGuard guard(PluginLock());
            ParameterChanged(paramIdx);
        }
        TellHostLatency();
    }
    return kResultOk;
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
    if (terminated || name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
        return nullptr;
    return new IPlugVST3View(*this);
}

int32 PLUGIN_API IPlugVST3::getUnitCount()
{
    return static_cast<int32>(ParamGroups().size()) + 1;
}

tresult PLUGIN_API IPlugVST3::getUnitInfo(int32 unitIndex, UnitInfo& info)
{
    if (unitIndex == 0)
    {
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        widenText("Root Unit", info.name);
    }
    else if (unitIndex >= 1 && unitIndex <= static_cast<int32>(ParamGroups().size()))
    {
        info.id = unitIndex;
        info.parentUnitId = kRootUnitId;
        widenText(ParamGroups()[static_cast<std::size_t>(unitIndex - 1)], info.name);
    }
    else
    {
        return kResultFalse;
    }
    // Hosts take the preset list from the unit that owns the program-change parameter: the root.
    info.programListId = unitIndex == 0 && HasPresetList() ? kPresetListId : kNoProgramListId;
    return kResultOk;
}

int32 PLUGIN_API IPlugVST3::getProgramListCount()
{
    return HasPresetList() ? 1 : 0;
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0 || !HasPresetList())
        return kInvalidArgument;
    info.id = kPresetListId;
    widenText("Factory Presets", info.name);
    info.programCount = PresetCount();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    const char* preset = listId == kPresetListId ? PresetName(programIndex) : nullptr;
    if (preset == nullptr)
    {
        name[0] = 0;
        return kInvalidArgument;
    }
    widenText(preset, name);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramInfo(ProgramListID, int32, CString, String128)
{
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::hasProgramPitchNames(ProgramListID, int32)
{
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::getProgramPitchName(ProgramListID, int32, int16, String128)
{
    return kNotImplemented;
}

UnitID PLUGIN_API IPlugVST3::getSelectedUnit()
{
    return kRootUnitId;
}

tresult PLUGIN_API IPlugVST3::selectUnit(UnitID)
{
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&)
{
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::setUnitProgramData(int32, int32, IBStream*)
{
    return kNotImplemented;
}

void IPlugVST3::RegisterParameters()
{
    readingIndices.clear();
    if (HasPresetList())
    {
        // One entry per preset, so the step count matches the preset list.
        auto* preset = new StringListParameter(
            WideText("Preset").chars, kPresetParamId, nullptr,
            ParameterInfo::kIsProgramChange | ParameterInfo::kIsList, kRootUnitId);
        for (int i = 0; i < PresetCount(); ++i)
            preset->appendString(WideText(PresetName(i)).chars);
        parameters.addParameter(preset);
    }
    if (!IsInstrument())
    {
        auto* bypass = new StringListParameter(
            WideText("Bypass").chars, kBypassParamId, nullptr,
            ParameterInfo::kCanAutomate | ParameterInfo::kIsList | ParameterInfo::kIsBypass,
            kRootUnitId);
        bypass->appendString(WideText("off").chars);
        bypass->appendString(WideText("on").chars);
        parameters.addParameter(bypass);
    }
    for (int i = 0; i < ParamCount(); ++i)
    {
        const IPlugParameter& param = *Param(i);
        const ParamID id = static_cast<ParamID>(i);
        const int32 automate = FlagsFor(param);
        if (param.IsOutput())
            readingIndices.push_back(i);
        switch (param.Kind())
        {
        case kParamInteger:
        case kParamContinuous:
        {
            const UnitID unit = UnitForGroup(ParamGroups(), param.Group());
            parameters.addParameter(new CurvedRangeParameter(param, id, unit));
            break;
        }
        case kParamSwitch:
        case kParamList:
        {
            const UnitID unit = UnitForGroup(ParamGroups(), param.Group());
            auto* list = new StringListParameter(WideText(param.Name()).chars, id,
                                                 WideText(param.UnitTextForHost()).chars,
                                                 ParameterInfo::kIsList | automate, unit);
            for (int j = 0; j < param.ValueTextCount(); ++j)
                list->appendString(WideText(param.ValueText(j)).chars);
            parameters.addParameter(list);
            break;
        }
        case kParamNone:
            break;
        }
    }
}

int IPlugVST3::PresetForValue(ParamValue value) const
{
    // Preset i sits at i / (count - 1), as hosts send it for a list; each preset owns the
    // stretch [i / count, (i + 1) / count), the last one up to 1 inclusive. NaN, negative values
    // and values above 1 name no preset.
    const int count = PresetCount();
    if (!(value >= 0.0 && value <= 1.0) || count <= 0)
        return -1;
    return std::min(static_cast<int>(std::floor(value * count)), count - 1);
}
