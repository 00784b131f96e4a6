#pragma once
#include "AudioBus.h"
#include "BusList.h"
#include "EditController.h"
#include "EventBus.h"
#include "IAudioProcessor.h"
#include "IComponent.h"

namespace Steinberg
{
namespace Vst
{
// One object that is component, audio processor and edit controller at once: it answers
// IComponent, IAudioProcessor, IEditController, IEditController2, IConnectionPoint, IPluginBase
// and FUnknown, all with one reference count. It holds the audio input, audio output and event
// input buses; subclasses add buses in initialize and implement processing.
class SingleComponentEffect : public EditController, public IComponent, public IAudioProcessor
{
public:
    SingleComponentEffect();

    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Empties the parameters and every bus list, drops the component handler and releases the
    // host context.
    tresult PLUGIN_API terminate() override;

    // kNotImplemented: this object is its own controller.
    tresult PLUGIN_API getControllerClassId(TUID classId) override;
    tresult PLUGIN_API setIoMode(IoMode mode) override; // kNotImplemented
    // 0 for a media type or direction without a list.
    int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) override;
    // kInvalidArgument for a bus that does not exist.
    tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                  BusInfo& bus) override;
    tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) override;
    // Sets the bus's active flag; kInvalidArgument for a bus that does not exist.
    tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                   TBool state) override;
    tresult PLUGIN_API setActive(TBool state) override; // kResultOk
    // IComponent and IEditController declare setState and getState with the same signature, so
    // one override answers both interfaces. kNotImplemented: no state here.
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;

    // Takes one arrangement per existing audio bus on each side (kResultTrue); other counts or
    // missing arrays give kResultFalse and change nothing.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    // kResultFalse when `index` names no audio bus.
    tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                         SpeakerArrangement& arr) override;
    // kResultTrue for kSample32 only.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override; // 0
    // Stores the set-up when canProcessSampleSize accepts its sample size, else kResultFalse.
    tresult PLUGIN_API setupProcessing(ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(TBool state) override; // kResultOk
    tresult PLUGIN_API process(ProcessData& data) override; // kNotImplemented: nothing to run
    uint32 PLUGIN_API getTailSamples() override;            // kNoTail

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(EditController)
    FOBJECT_CLASS("SingleComponentEffect", EditController)

    // Append a bus and return it (borrowed; the list holds it). `name` is copied.
    AudioBus* addAudioInput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                            uint32 flags = BusInfo::kDefaultActive);
    AudioBus* addAudioOutput(const TChar* name, SpeakerArrangement arr, BusType type = kMain,
                             uint32 flags = BusInfo::kDefaultActive);
    EventBus* addEventInput(const TChar* name, int32 channels = 16, BusType type = kMain,
                            uint32 flags = BusInfo::kDefaultActive);
    // The list of `type` and `dir`; null for event outputs and unknown values.
    BusList* getBusList(MediaType type, BusDirection dir);

    const ProcessSetup& getProcessSetup() const { return processSetup; }

protected:
    ~SingleComponentEffect() override = default;

    BusList audioInputs{kAudio, kInput};
    BusList audioOutputs{kAudio, kOutput};
    BusList eventInputs{kEvent, kInput};
    // Until setupProcessing: realtime, 32-bit samples, 1024 samples per block, 44100 Hz.
    ProcessSetup processSetup;
};
} // namespace Vst
} // namespace Steinberg
