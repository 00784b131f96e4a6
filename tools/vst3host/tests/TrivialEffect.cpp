// A throw-away VST3 module for the host's tests: a mono gain effect with a "Gain" parameter in dB,
// a program-change parameter over two presets, and its gain as state. Built from the support
// classes, exported like a real module. It also offers the same effect split in two classes,
// "TrivialSplit" (the component) and "TrivialSplitController", for hosts that create and connect
// a separate controller. TrivialEffectLiveCount and TrivialEffectEntered let the tests see that
// every object was destroyed and that the module entry function ran.
#include "vst3/api/CPluginFactory.h"
#include "vst3/api/EditController.h"
#include "vst3/api/IUnitInfo.h"
#include "vst3/api/RangeParameter.h"
#include "vst3/api/SingleComponentEffect.h"
#include "vst3/api/SpeakerArrangement.h"
#include "vst3/api/TextConvert.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

#if defined(_WIN32)
// C linkage keeps the names unmangled, because the host and the tests look these functions up by
// their plain names.
#define TRIVIAL_EXPORT extern "C"
#else
// Default visibility keeps the functions in the dynamic symbol table even if the module is built
// with hidden symbols; otherwise dlsym could not find them.
#define TRIVIAL_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace
{
// The tests also use these ids as the literals 0 and 1, so changing them here means changing the
// tests.
constexpr ParamID kGainId = 0;
constexpr ParamID kPresetId = 1;
constexpr ProgramListID kPresetListId = 1;
constexpr double kMinDb = -24.0;
constexpr double kMaxDb = 24.0;

// A preset is just a gain in dB under a name; loading one moves the Gain parameter.
struct Preset
{
    const char8* name;
    double gainDb;
};
constexpr Preset kPresets[] = {{"Unity", 0.0}, {"Quiet", -12.0}};
// Must equal the number of entries in kPresets: it bounds the index checks, sets the step count of
// the Preset parameter and is reported as the program count.
constexpr int32 kPresetCount = 2;

// Raised in the constructors and lowered in the destructors of the effect and the separate
// controller, so zero means that no object of this module is alive.
std::atomic<int> liveCount{0};
std::atomic<bool> entered{false};

constexpr Uid kClassId = makeUid(0x5A7B0C11, 0x2E4D4F61, 0x9A3B7C5D, 0x1E2F3A4B);
constexpr Uid kSplitClassId = makeUid(0x5A7B0C12, 0x2E4D4F61, 0x9A3B7C5D, 0x1E2F3A4B);
// TrivialSplit hands out this id and the factory registers the controller under it; the host can
// pair the two halves only while both use the same value.
constexpr Uid kControllerClassId = makeUid(0x5A7B0C13, 0x2E4D4F61, 0x9A3B7C5D, 0x1E2F3A4B);

// Maps dB to the 0..1 range that parameters use, clamping first: -12 dB gives 12 / 48 = 0.25, 0 dB
// gives 0.5, and 30 dB is held at 24 and gives 1.0.
double NormalizedGain(double gainDb)
{
    return (std::clamp(gainDb, kMinDb, kMaxDb) - kMinDb) / (kMaxDb - kMinDb);
}

// The gain state: one little-endian double (x86 order on both targets).
bool ReadGain(IBStream* state, double& gainDb)
{
    int32 read = 0;
    // The byte count is checked as well as the result, since a stream may report success at its
    // end while delivering less than asked. Use gainDb only after true is returned.
    return state != nullptr && state->read(&gainDb, sizeof(gainDb), &read) == kResultOk &&
           read == sizeof(gainDb);
}

// Component, processor and controller in one object, with IUnitInfo added to publish the presets.
// The two sides share the parameter container: process and setState write normalised values into
// it, and GainDb reads the gain back for the audio and for getState.
class TrivialEffect : public SingleComponentEffect, public IUnitInfo
{
public:
    TrivialEffect() { ++liveCount; }

    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        // The base class goes first, and on its failure no bus or parameter is added.
        const tresult result = SingleComponentEffect::initialize(context);
        if (result != kResultOk)
            return result;
        addAudioInput(u"Input", SpeakerArr::kMono);
        addAudioOutput(u"Output", SpeakerArr::kMono);
        parameters.addParameter(new RangeParameter(u"Gain", kGainId, u"dB", kMinDb, kMaxDb, 0.0));
        // A step count of kPresetCount - 1, here 1, makes two discrete values. The program-change
        // flag is what lets a host recognise this parameter as the preset selector.
        parameters.addParameter(new Parameter(u"Preset", kPresetId, nullptr, 0.0, kPresetCount - 1,
                                              ParameterInfo::kIsProgramChange));
        return kResultOk;
    }

    tresult PLUGIN_API canProcessSampleSize(int32 size) override
    {
        return size == kSample32 || size == kSample64 ? kResultTrue : kResultFalse;
    }

    // Takes in the parameter changes, then applies one gain to the whole block. Offsets within the
    // block are ignored: the last point of each queue wins, so a change at sample 16 also affects
    // sample 0.
    tresult PLUGIN_API process(ProcessData& data) override
    {
        if (data.inputParameterChanges != nullptr)
        {
            for (int32 i = 0; i < data.inputParameterChanges->getParameterCount(); ++i)
            {
                IParamValueQueue* queue = data.inputParameterChanges->getParameterData(i);
                int32 offset = 0;
                ParamValue value = 0.0;
                // The last point is the value that holds when the block ends. A queue that is
                // missing or can't deliver it is passed over, and the others still count.
                if (queue == nullptr ||
                    queue->getPoint(queue->getPointCount() - 1, offset, value) != kResultOk)
                    continue;
                if (queue->getParameterId() == kGainId)
                    SetNormalized(kGainId, value);
                else if (queue->getParameterId() == kPresetId)
                    LoadPreset(static_cast<int32>(value * kPresetCount));
            }
        }
        // Comes after the parameter changes on purpose: a host may send a block without buses or
        // samples just to deliver them, and they must still take effect.
        if (data.numInputs < 1 || data.numOutputs < 1 || data.numSamples <= 0)
            return kResultOk;
        // Decibels to a linear factor, worked out once per block: 0 dB gives 1, -6 dB about 0.501,
        // 12 dB about 3.98.
        const double gain = std::pow(10.0, GainDb() / 20.0);
        // Both buses are mono, so channel 0 is all there is. The buffer pointers share a union in
        // VST3, so the sample size decides which member may be read.
        if (data.symbolicSampleSize == kSample32)
            Apply(data.inputs[0].channelBuffers32[0], data.outputs[0].channelBuffers32[0],
                  data.numSamples, static_cast<float>(gain));
        else
            Apply(data.inputs[0].channelBuffers64[0], data.outputs[0].channelBuffers64[0],
                  data.numSamples, gain);
        return kResultOk;
    }

    tresult PLUGIN_API getState(IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        // The state holds the plain dB value, not the normalised one, as eight raw bytes. setState
        // and the separate controller read the same layout.
        double gainDb = GainDb();
        int32 written = 0;
        return state->write(&gainDb, sizeof(gainDb), &written) == kResultOk &&
                       written == sizeof(gainDb)
                   ? kResultOk
                   : kResultFalse;
    }

    tresult PLUGIN_API setState(IBStream* state) override
    {
        if (state == nullptr)
            return kInvalidArgument;
        double gainDb = 0.0;
        // Read into a local first, so a short or failing stream leaves the current gain untouched.
        if (!ReadGain(state, gainDb))
            return kResultFalse;
        SetNormalized(kGainId, NormalizedGain(gainDb));
        return kResultOk;
    }

    int32 PLUGIN_API getUnitCount() override { return 1; }
    // The host finds the presets step by step: the root unit names the program list,
    // getProgramListInfo gives its length, and getProgramName the names.
    tresult PLUGIN_API getUnitInfo(int32 index, UnitInfo& info) override
    {
        if (index != 0)
            return kResultFalse;
        info.id = kRootUnitId;
        info.parentUnitId = kNoParentUnitId;
        widenText("Root", info.name);
        info.programListId = kPresetListId;
        return kResultOk;
    }
    int32 PLUGIN_API getProgramListCount() override { return 1; }
    tresult PLUGIN_API getProgramListInfo(int32 index, ProgramListInfo& info) override
    {
        if (index != 0)
            return kResultFalse;
        info.id = kPresetListId;
        widenText("Presets", info.name);
        info.programCount = kPresetCount;
        return kResultOk;
    }
    tresult PLUGIN_API getProgramName(ProgramListID listId, int32 index, String128 name) override
    {
        // Both the list id and the index are checked before kPresets is read, because the index
        // comes straight from the host.
        if (listId != kPresetListId || index < 0 || index >= kPresetCount)
            return kResultFalse;
        widenText(kPresets[index].name, name);
        return kResultOk;
    }
    tresult PLUGIN_API getProgramInfo(ProgramListID, int32, CString, String128) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API hasProgramPitchNames(ProgramListID, int32) override { return kResultFalse; }
    tresult PLUGIN_API getProgramPitchName(ProgramListID, int32, int16, String128) override
    {
        return kNotImplemented;
    }
    UnitID PLUGIN_API getSelectedUnit() override { return kRootUnitId; }
    tresult PLUGIN_API selectUnit(UnitID) override { return kNotImplemented; }
    tresult PLUGIN_API getUnitByBus(MediaType, BusDirection, int32, int32, UnitID&) override
    {
        return kNotImplemented;
    }
    tresult PLUGIN_API setUnitProgramData(int32, int32, IBStream*) override
    {
        return kNotImplemented;
    }

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override
    {
        // SingleComponentEffect is asked second: IUnitInfo is added by this class, so it has to be
        // answered here.
        if (answerInterface<IUnitInfo>(this, _iid, obj))
            return kResultOk;
        return SingleComponentEffect::queryInterface(_iid, obj);
    }
    // IUnitInfo brings in a second set of pure virtual addRef and release, so this class must
    // define them again and direct them to the count kept by the base.
    FOBJECT_REFCOUNT(SingleComponentEffect)

protected:
    // Protected, so outside code can't delete the object directly and has to go through release.
    ~TrivialEffect() override { --liveCount; }

private:
    // Falls back to 0 dB, a factor of 1, while the parameter does not exist, as before initialize.
    double GainDb() const
    {
        Parameter* gain = parameters.getParameter(kGainId);
        return gain != nullptr ? gain->toPlain(gain->getNormalized()) : 0.0;
    }

    void SetNormalized(ParamID id, ParamValue value)
    {
        if (Parameter* parameter = parameters.getParameter(id))
            parameter->setNormalized(value);
    }

    void LoadPreset(int32 index)
    {
        if (index < 0 || index >= kPresetCount)
            return;
        // Both parameters move together so that the host sees a matching pair: index 1 sets Gain
        // to 0.25 (-12 dB) and Preset to 1 / 1 = 1.0.
        SetNormalized(kGainId, NormalizedGain(kPresets[index].gainDb));
        SetNormalized(kPresetId, static_cast<double>(index) / (kPresetCount - 1));
    }

    template <class Sample>
    static void Apply(const Sample* in, Sample* out, int32 count, Sample gain)
    {
        // Each sample is read before its own slot is written, so input and output may be the same
        // buffer.
        for (int32 i = 0; i < count; ++i)
            out[i] = in[i] * gain;
    }
};

// The component half of the split effect: the same processing and state, but no controller
// interfaces; it names the controller class instead.
class TrivialSplit : public TrivialEffect
{
public:
    // Tells the host which class to create as the controller of this component.
    tresult PLUGIN_API getControllerClassId(TUID classId) override
    {
        std::memcpy(classId, kControllerClassId.bytes, sizeof(TUID));
        return kResultTrue;
    }

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override
    {
        // The class inherits these interfaces from TrivialEffect, so it must refuse them
        // explicitly; otherwise a host would take it for a single component and never create the
        // controller. A null id is left to the base class.
        if (_iid != nullptr &&
            (iidEqual(_iid, IEditController::iid) || iidEqual(_iid, IEditController2::iid) ||
             iidEqual(_iid, IUnitInfo::iid)))
        {
            *obj = nullptr;
            return kNoInterface;
        }
        return TrivialEffect::queryInterface(_iid, obj);
    }
};

// The controller half: the "Gain" parameter, in line with the component through its state.
class TrivialSplitController : public EditController
{
public:
    TrivialSplitController() { ++liveCount; }

    // Adds Gain alone: the presets belong to the combined effect, so a host sees one parameter
    // here instead of two.
    tresult PLUGIN_API initialize(FUnknown* context) override
    {
        const tresult result = EditController::initialize(context);
        if (result == kResultOk)
            parameters.addParameter(
                new RangeParameter(u"Gain", kGainId, u"dB", kMinDb, kMaxDb, 0.0));
        return result;
    }

    // Receives the bytes that the component's getState wrote, so the two halves agree on the gain
    // without a shared object. ReadGain also turns down a null stream.
    tresult PLUGIN_API setComponentState(IBStream* state) override
    {
        double gainDb = 0.0;
        if (!ReadGain(state, gainDb))
            return kResultFalse;
        return setParamNormalized(kGainId, NormalizedGain(gainDb));
    }

protected:
    ~TrivialSplitController() override { --liveCount; }
};

template <class Effect> FUnknown* CreateEffect(void*)
{
    // The object contains FUnknown once per interface, so a direct conversion would be ambiguous;
    // going through one interface picks a definite one.
    return static_cast<IAudioProcessor*>(new Effect());
}

FUnknown* CreateController(void*)
{
    return static_cast<IEditController*>(new TrivialSplitController());
}

void RegisterClass(CPluginFactory& factory, const Uid& id, const char8* category, const char8* name,
                   CPluginFactory::CreateFunction create)
{
    // Zero-filled first, so the bytes behind the short texts are defined; the host's test checks
    // the whole record for bytes that were never written.
    PClassInfo2 info{};
    std::memcpy(info.cid, id.bytes, sizeof(info.cid));
    info.cardinality = PClassInfo::kManyInstances;
    copyText(category, info.category, PClassInfo::kCategorySize);
    copyText(name, info.name, PClassInfo::kNameSize);
    copyText(PlugType::kFx, info.subCategories, PClassInfo2::kSubCategoriesSize);
    copyText("1.0.0", info.version, PClassInfo2::kVersionSize);
    copyText("VST 3.6.0", info.sdkVersion, PClassInfo2::kVersionSize);
    factory.registerClass(&info, create);
}
} // namespace

TRIVIAL_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
    PFactoryInfo factoryInfo{};
    copyText("Zarvo Tests", factoryInfo.vendor, PFactoryInfo::kNameSize);
    factoryInfo.flags = PFactoryInfo::kUnicode;
    // A new factory per call: each caller owns its one reference.
    auto* factory = new CPluginFactory(factoryInfo);
    // The order matters: the tests address the classes by index, 0 for TrivialEffect, 1 for
    // TrivialSplit and 2 for the controller.
    RegisterClass(*factory, kClassId, kVstAudioEffectClass, "TrivialEffect",
                  CreateEffect<TrivialEffect>);
    RegisterClass(*factory, kSplitClassId, kVstAudioEffectClass, "TrivialSplit",
                  CreateEffect<TrivialSplit>);
    RegisterClass(*factory, kControllerClassId, kVstComponentControllerClass,
                  "TrivialSplitController", CreateController);
    return factory;
}

// The code lives in the module, so a caller may use its pointer only while the library is loaded.
TRIVIAL_EXPORT int TrivialEffectLiveCount()
{
    return liveCount.load();
}

TRIVIAL_EXPORT bool TrivialEffectEntered()
{
    return entered.load();
}

#if defined(_WIN32)
// The host calls this after loading the library on Windows; the flag lets a test see that it did.
TRIVIAL_EXPORT bool InitDll()
{
    entered = true;
    return true;
}

TRIVIAL_EXPORT bool ExitDll()
{
    entered = false;
    return true;
}
#else
TRIVIAL_EXPORT bool ModuleEntry(void* handle)
{
    // A null handle makes the entry fail, so the module loads only when the host passes its
    // library handle on.
    entered = handle != nullptr;
    return entered;
}

TRIVIAL_EXPORT bool ModuleExit()
{
    entered = false;
    return true;
}
#endif
