#include "vst3/IPlugVST3.h"

#include "vst3/IPlugVST3View.h"
#include "vst3/IdentifyHost.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IHostApplication.h"
#include "vst3/api/RangeParameter.h"
#include "vst3/api/StringListParameter.h"
#include "vst3/api/TextConvert.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
// The speaker arrangement the binding offers for a channel count; the empty arrangement for
// counts it has no layout for.
SpeakerArrangement ArrangementForChannels(int channels)
{
    switch (channels)
    {
    case 1:
        return SpeakerArr::kMono;
    case 2:
        return SpeakerArr::kStereo;
    case 3:
        return SpeakerArr::k30Music;
    case 4:
        return SpeakerArr::kBFormat1stOrder;
    case 5:
        return SpeakerArr::k50;
    case 6:
        return SpeakerArr::k51;
    default:
        return SpeakerArr::kEmpty;
    }
}

// A String128 holding the widened 8-bit text (at most 127 characters).
struct WideText
{
    explicit WideText(const char* text) { widenText(text, chars); }
    String128 chars;
};

// A host parameter over a plug-in parameter's range whose normalised mapping bends with the
// parameter's curve, so that the host's own conversions (and its text parsing) agree with the
// plug-in's. Borrows the parameter record, which the plug-in base keeps for the object's life.
class CurvedRangeParameter : public RangeParameter
{
public:
    CurvedRangeParameter(const IPlugParameter& source, ParamID id, UnitID unit)
        : RangeParameter(WideText(source.Name()).chars, id,
                         WideText(source.UnitTextForHost()).chars, source.Min(), source.Max(),
                         source.Default(), 0,
                         source.Automatable() ? ParameterInfo::kCanAutomate : 0, unit),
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

template <typename Sample> Sample** ChannelBuffers(const AudioBusBuffers& bus);
template <> float** ChannelBuffers<float>(const AudioBusBuffers& bus)
{
    return bus.channelBuffers32;
}
template <> double** ChannelBuffers<double>(const AudioBusBuffers& bus)
{
    return bus.channelBuffers64;
}

int32 ChannelCount(const AudioBusBuffers& bus)
{
    return std::max<int32>(bus.numChannels, 0);
}

// Little-endian 32-bit integer, whatever the CPU.
void PutInt32(unsigned char (&bytes)[4], int32 value)
{
    const auto u = static_cast<uint32>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

int32 GetInt32(const unsigned char (&bytes)[4])
{
    uint32 u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<uint32>(bytes[i]) << (8 * i);
    return static_cast<int32>(u);
}

// The binding operations of one sample type: 32-bit blocks travel through the scratch buffers,
// 64-bit ones are used in place.
template <typename Sample> struct SampleOps;

template <> struct SampleOps<float>
{
    static void BindInput(IPlugBase& plug, int channel, float* data, int nFrames)
    {
        plug.BindInputBuffersFloat(channel, 1, &data, nFrames);
    }
    static void BindOutput(IPlugBase& plug, int channel, float* data)
    {
        plug.BindOutputBuffersFloat(channel, 1, &data);
    }
    static void Run(IPlugBase& plug, int nFrames) { plug.RunBlockFloat(nFrames); }
    static void Bypass(IPlugBase& plug, int nFrames) { plug.BypassBlockFloat(nFrames); }
};

template <> struct SampleOps<double>
{
    static void BindInput(IPlugBase& plug, int channel, double* data, int)
    {
        plug.BindInputBuffers(channel, 1, &data);
    }
    static void BindOutput(IPlugBase& plug, int channel, double* data)
    {
        plug.BindOutputBuffers(channel, 1, &data);
    }
    static void Run(IPlugBase& plug, int nFrames) { plug.RunBlock(nFrames); }
    static void Bypass(IPlugBase& plug, int nFrames) { plug.BypassBlock(nFrames); }
};
} // namespace

IPlugVST3::IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effect,
                     const char* product, const char* manufacturer, int vendorVersion,
                     std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api)
    : IPlugBase(nParams, channelIOStr, nPresets, effect, product, manufacturer, vendorVersion,
                uniqueCode, manufacturerCode, api)
{
    ConnectInputChannels(0, InputChannelCount(), true);
    ConnectOutputChannels(0, OutputChannelCount(), true);
    if (InputChannelCount() >= 1)
        CreateBypassDelayLine();
    SetInputBusName(0, "Main Input");
    if (IsInstrument())
    {
        char name[32];
        for (int i = 0; 2 * i < OutputChannelCount(); ++i)
        {
            std::snprintf(name, sizeof name, "Output %i", i + 1);
            SetOutputBusName(i, name);
        }
    }
    else
    {
        SetOutputBusName(0, "Output");
    }
    // The scratch buffers match the set-up in force until the host sends its own.
    SetMaxBlockSize(processSetup.maxSamplesPerBlock);
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context)
{
    const tresult result = SingleComponentEffect::initialize(context);

    IHostApplication* app = nullptr;
    if (context != nullptr &&
        context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) != kResultOk)
        app = nullptr;
    if (app != nullptr)
    {
        String128 wideName = {};
        if (app->getName(wideName) != kResultOk)
            wideName[0] = 0;
        wideName[127] = 0;
        char name[128];
        narrowText(wideName, name, sizeof name);
        SetHost(IdentifyHost(name), 0);
    }

    if (result == kResultOk)
    {
        AddAudioBuses();
        RegisterParameters();
    }
    HostIdentified();
    LoadPreset(0);
    if (app != nullptr)
        app->release();
    return result;
}

tresult PLUGIN_API IPlugVST3::terminate()
{
    views.empty();
    return SingleComponentEffect::terminate();
}

tresult PLUGIN_API IPlugVST3::setActive(TBool state)
{
    ActivationChanged(state != 0);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    ConnectInputChannels(0, InputChannelCount(), false);
    ConnectOutputChannels(0, OutputChannelCount(), false);

    const int in = numIns > 0 && inputs != nullptr ? SpeakerArr::getChannelCount(inputs[0]) : 0;
    const int out = numOuts > 0 && outputs != nullptr ? SpeakerArr::getChannelCount(outputs[0]) : 0;
    if (!LegalIO(in, out))
        return kResultFalse;

    const auto mainBus = [](BusList& list) -> AudioBus*
    {
        Bus* bus = list.at(0);
        return bus != nullptr && bus->isTypeOf("Vst::AudioBus") ? static_cast<AudioBus*>(bus)
                                                                : nullptr;
    };
    const AudioBus* input = mainBus(audioInputs);
    if (input != nullptr && SpeakerArr::getChannelCount(input->getArrangement()) != in)
    {
        audioInputs.removeAt(0);
        addAudioInput(WideText("Input").chars, ArrangementForChannels(in), kMain,
                      BusInfo::kDefaultActive);
    }
    const AudioBus* output = mainBus(audioOutputs);
    if (output != nullptr && SpeakerArr::getChannelCount(output->getArrangement()) != out)
    {
        audioOutputs.removeAt(0);
        addAudioOutput(WideText("Output").chars, ArrangementForChannels(out), kMain,
                       BusInfo::kDefaultActive);
    }
    return numIns == 1 ? kResultOk : kResultFalse;
}

tresult PLUGIN_API IPlugVST3::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 || symbolicSampleSize == kSample64 ? kResultTrue
                                                                              : kResultFalse;
}

uint32 PLUGIN_API IPlugVST3::getLatencySamples()
{
    return static_cast<uint32>(std::max(LatencySamples(), 0));
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    SetBypassed(false);
    SetSampleRate(setup.sampleRate);
    SetMaxBlockSize(setup.maxSamplesPerBlock);
    ResetProcessing();
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setProcessing(TBool)
{
    return kNotImplemented;
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data)
{
    IPlugLockGuard guard(PluginLock());
    ApplyParameterChanges(data.inputParameterChanges);
    if (AcceptsMidi())
        ForwardMidiEvents(data.inputEvents);
    // Buffers of another sample size than the set-up's would be read with the wrong width.
    if (data.symbolicSampleSize == processSetup.symbolicSampleSize)
    {
        if (processSetup.symbolicSampleSize == kSample32)
            ProcessAudio<float>(data);
        else if (processSetup.symbolicSampleSize == kSample64)
            ProcessAudio<double>(data);
    }
    return kResultOk;
}

uint32 PLUGIN_API IPlugVST3::getTailSamples()
{
    return 0;
}

tresult PLUGIN_API IPlugVST3::getState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    IPlugLockGuard guard(PluginLock());
    IStateChunk chunk;
    if (!WriteState(chunk))
        return kResultFalse;
    if (chunk.Size() > 0)
        state->write(chunk.Data(), chunk.Size(), nullptr);
    unsigned char bypass[4];
    PutInt32(bypass, Bypassed() ? 1 : 0);
    state->write(bypass, sizeof bypass, nullptr);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setState(IBStream* state)
{
    if (state == nullptr)
        return kResultFalse;
    IPlugLockGuard guard(PluginLock());
    // The current state gives the length to read, and the values of bytes the stream lacks.
    IStateChunk chunk;
    WriteState(chunk);
    const int n = chunk.Size();
    if (n <= 0)
        return kResultFalse;
    state->read(chunk.Data(), n, nullptr);
    ReadState(chunk, 0);

    unsigned char bypass[4] = {};
    if (state->read(bypass, sizeof bypass, nullptr) != kResultOk)
        return kResultFalse;
    SetBypassed(GetInt32(bypass) != 0);
    RefreshParamControls();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                    String128 string)
{
    const IPlugParameter* param = IsPluginParam(id) ? Param(static_cast<int>(id)) : nullptr;
    if (param == nullptr || string == nullptr)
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
    Param(static_cast<int>(id))->SetFromNormalized(value);
    return kResultOk;
}

IPlugView* PLUGIN_API IPlugVST3::createView(FIDString name)
{
    if (name == nullptr || std::strcmp(name, ViewType::kEditor) != 0)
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
    info.programListId = kNoProgramListId;
    return kResultOk;
}

int32 PLUGIN_API IPlugVST3::getProgramListCount()
{
    return 0;
}

tresult PLUGIN_API IPlugVST3::getProgramListInfo(int32 listIndex, ProgramListInfo& info)
{
    if (listIndex != 0)
        return kResultFalse;
    info.id = static_cast<ProgramListID>(kPresetParamId);
    widenText("Factory Presets", info.name);
    info.programCount = PresetCount();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::getProgramName(ProgramListID listId, int32 programIndex,
                                             String128 name)
{
    if (listId != static_cast<ProgramListID>(kPresetParamId) || name == nullptr)
        return kResultFalse;
    const char* preset = PresetName(programIndex);
    widenText(preset != nullptr ? preset : "", name);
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

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID _iid, void** obj)
{
    if (answerInterface<IUnitInfo>(this, _iid, obj))
        return kResultOk;
    return SingleComponentEffect::queryInterface(_iid, obj);
}

void IPlugVST3::NotifyHostEditBegin(int paramIdx)
{
    beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::NotifyHostParamValue(int paramIdx, double normalized)
{
    performEdit(static_cast<ParamID>(paramIdx), normalized);
}

void IPlugVST3::NotifyHostEditEnd(int paramIdx)
{
    endEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::ShowHostParamMenu(int paramIdx, int x, int y)
{
    IComponentHandler* handler = getComponentHandler();
    if (handler == nullptr || views.count() == 0)
        return;
    IComponentHandler3* handler3 = nullptr;
    if (handler->queryInterface(IComponentHandler3::iid, reinterpret_cast<void**>(&handler3)) !=
            kResultOk ||
        handler3 == nullptr)
        return;
    const ParamID id = static_cast<ParamID>(paramIdx);
    IContextMenu* menu = handler3->createContextMenu(views.at(0), &id);
    if (menu != nullptr)
    {
        menu->popup(x, y);
        menu->release();
    }
    handler3->release();
}

void IPlugVST3::EditorSizeChanged(int width, int height)
{
    if (Editor() == nullptr || views.count() == 0)
        return;
    IPlugVST3View* view = views.at(0);
    IPlugFrame* frame = view->getFrame();
    if (frame == nullptr)
        return;
    ViewRect rect{0, 0, width, height};
    frame->resizeView(view, &rect);
}

void IPlugVST3::SetLatencySamples(int samples)
{
    IPlugBase::SetLatencySamples(samples);
    if (IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(kLatencyChanged);
}

bool IPlugVST3::SendMidiMessage(const IMidiMessage&)
{
    return false;
}

void IPlugVST3::AddView(IPlugVST3View* view)
{
    views.add(view);
}

void IPlugVST3::RemoveView(IPlugVST3View* view)
{
    const int32 idx = views.find(view);
    if (idx >= 0)
        views.removeAt(idx);
}

void IPlugVST3::AddAudioBuses()
{
    const int inputs = InputChannelCount();
    if (inputs >= 1 && inputs <= 6)
    {
        const char* name = InputBusName(0);
        addAudioInput(WideText(name != nullptr ? name : "").chars, ArrangementForChannels(inputs),
                      kMain, BusInfo::kDefaultActive);
    }
    if (IsInstrument())
    {
        for (int i = 0; 2 * i < OutputChannelCount(); ++i)
        {
            const char* name = OutputBusName(i);
            addAudioOutput(WideText(name != nullptr ? name : "").chars, SpeakerArr::kStereo, kMain,
                           BusInfo::kDefaultActive);
        }
    }
    else
    {
        const char* name = OutputBusName(0);
        addAudioOutput(WideText(name != nullptr ? name : "").chars,
                       ArrangementForChannels(OutputChannelCount()), kMain,
                       BusInfo::kDefaultActive);
    }
    if (AcceptsMidi())
        addEventInput(WideText("MIDI Input").chars, 1);
}

void IPlugVST3::RegisterParameters()
{
    if (PresetCount() > 0)
    {
        auto* preset = new Parameter(WideText("Preset").chars, kPresetParamId, nullptr, 0.0,
                                     PresetCount(), ParameterInfo::kIsProgramChange, kRootUnitId);
        preset->setPrecision(4);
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
        const int32 automate = param.Automatable() ? ParameterInfo::kCanAutomate : 0;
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

void IPlugVST3::ApplyParameterChanges(IParameterChanges* changes)
{
    if (changes == nullptr)
        return;
    const int32 count = changes->getParameterCount();
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes->getParameterData(i);
        if (queue == nullptr)
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        const ParamID id = queue->getParameterId();
        if (id == kBypassParamId)
        {
            SetBypassed(value > 0.5);
        }
        else if (id == kPresetParamId)
        {
            // Truncated toward zero; NaN and negative products load nothing.
            const double index = std::trunc(value * PresetCount());
            if (index >= 0.0 && index < PresetCount())
                LoadPreset(static_cast<int>(index));
        }
        else if (IsPluginParam(id))
        {
            const int paramIdx = static_cast<int>(id);
            Param(paramIdx)->SetFromNormalized(value);
            if (IEditor* shown = Editor())
                shown->SetControlsFromParam(paramIdx, value, true);
            ParameterChanged(paramIdx);
        }
    }
}

void IPlugVST3::ForwardMidiEvents(IEventList* events)
{
    if (events == nullptr)
        return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        Event event{};
        if (events->getEvent(i, event) != kResultOk)
            continue;
        IMidiMessage msg;
        msg.offset = event.sampleOffset;
        if (event.type == Event::kNoteOnEvent)
        {
            // A velocity outside 0..1 (or NaN) would not fit the data byte.
            const float velocity = std::clamp(event.noteOn.velocity, 0.0f, 1.0f);
            msg.status = static_cast<std::uint8_t>(0x90 | (event.noteOn.channel & 0x0F));
            msg.data1 = static_cast<std::uint8_t>(event.noteOn.pitch);
            msg.data2 = static_cast<std::uint8_t>(std::isnan(velocity) ? 0.0f : velocity * 127.0f);
        }
        else if (event.type == Event::kNoteOffEvent)
        {
            msg.status = static_cast<std::uint8_t>(0x80 | (event.noteOff.channel & 0x0F));
            msg.data1 = static_cast<std::uint8_t>(event.noteOff.pitch);
            msg.data2 = 0;
        }
        else
        {
            continue;
        }
        HandleMidiMessage(msg);
    }
}

template <typename Sample> void IPlugVST3::ProcessAudio(ProcessData& data)
{
    const int32 total = data.numSamples;
    if (total <= 0)
        return;
    const int nIn = InputChannelCount();
    const int nOut = OutputChannelCount();
    const AudioBusBuffers* hostIn = data.numInputs > 0 ? data.inputs : nullptr;
    Sample** inBuffers = hostIn != nullptr ? ChannelBuffers<Sample>(hostIn[0]) : nullptr;
    const int32 inChannels = inBuffers != nullptr ? ChannelCount(hostIn[0]) : 0;
    const int32 hostOutBuses = data.outputs != nullptr ? std::max<int32>(data.numOutputs, 0) : 0;

    // A host output channel the plug-in writes: on an active bus, with a buffer.
    const auto outputChannel = [&](int32 bus, int32 c) -> Sample*
    {
        const Bus* ours = audioOutputs.at(bus);
        Sample** buffers = ChannelBuffers<Sample>(data.outputs[bus]);
        if (ours == nullptr || !ours->isActive() || buffers == nullptr)
            return nullptr;
        return buffers[c];
    };

    const int chunk = MaxBlockSize();
    if (chunk <= 0)
    {
        // No scratch to process with: the host hears silence rather than stale buffer contents.
        for (int32 bus = 0; bus < hostOutBuses; ++bus)
        {
            const int32 k = std::min<int32>(ChannelCount(data.outputs[bus]), nOut);
            for (int32 c = 0; c < k; ++c)
            {
                if (Sample* out = outputChannel(bus, c))
                    std::fill(out, out + total, Sample(0));
            }
        }
        return;
    }

    // Blocks longer than the scratch buffers are rendered piece by piece; every channel is
    // connected or disconnected afresh for each piece, so no pointer outlives the call.
    for (int32 offset = 0; offset < total; offset += chunk)
    {
        const int n = static_cast<int>(std::min<int32>(chunk, total - offset));

        for (int c = 0; c < nIn; ++c)
        {
            Sample* in = c < inChannels ? inBuffers[c] : nullptr;
            ConnectInputChannels(c, 1, in != nullptr);
            if (in != nullptr)
                SampleOps<Sample>::BindInput(*this, c, in + offset, n);
        }

        int first = 0;
        for (int32 bus = 0; bus < hostOutBuses && first < nOut; ++bus)
        {
            const int32 channels = std::min<int32>(ChannelCount(data.outputs[bus]), nOut - first);
            for (int32 c = 0; c < channels; ++c)
            {
                Sample* out = outputChannel(bus, c);
                ConnectOutputChannels(first + c, 1, out != nullptr);
                if (out != nullptr)
                    SampleOps<Sample>::BindOutput(*this, first + c, out + offset);
            }
            first += channels;
        }
        ConnectOutputChannels(first, nOut - first, false);

        if (Bypassed())
            SampleOps<Sample>::Bypass(*this, n);
        else
            SampleOps<Sample>::Run(*this, n);
    }
}
