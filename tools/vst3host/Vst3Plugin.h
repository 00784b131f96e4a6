#pragma once
#include "HostApplication.h"
#include "HostComponentHandler.h"
#include "HostEventList.h"
#include "HostParameterChanges.h"
#include "InterfacePtr.h"
#include "vst3/api/IAudioProcessor.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/IEditController.h"
#include "vst3/api/IMessage.h"
#include "vst3/api/IUnitInfo.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vst3host
{
class Vst3Module;

// Which side of a plug-in a state blob belongs to: IComponent::getState/setState or
// IEditController::getState/setState.
enum class Vst3StateSide
{
    kComponent,
    kController
};

// A program list as IUnitInfo describes it.
struct Vst3ProgramList
{
    Steinberg::Vst::ProgramListID id = Steinberg::Vst::kNoProgramListId;
    std::string name;
    std::vector<std::string> programs;
};

// One plug-in instance driven the way a host drives it. Made by Vst3Module::CreatePlugin; owns
// one reference to each plug-in interface it uses and keeps its module loaded.
//
// Life cycle:
//   1. Initialize: initialize(host context) on the component; the controller is the component
//      itself when it answers IEditController, otherwise the class from getControllerClassId,
//      created, initialized and connected; it gets the component handler and the component's
//      state (setComponentState); the parameter list is read.
//   2. Setup: setupProcessing, activateBus on every audio bus, setActive(true),
//      setProcessing(true). Setup again reconfigures (deactivating first).
//   3. Process32/Process64 block after block; SetParam/AddParamPoint/AddEvent fill the next
//      block's inputs, which are emptied after every block.
//   4. Destruction: setProcessing(false), setActive(false), disconnect, terminate (controller,
//      then component), release everything; the module unloads when nothing else holds it.
//
// The block path allocates nothing: buffers, pointer tables, parameter queues and event storage
// are made by Initialize and Setup. All calls come from one thread (a host's main and audio
// thread rolled into one).
class Vst3Plugin
{
public:
    Vst3Plugin(std::shared_ptr<Vst3Module> module,
               InterfacePtr<Steinberg::Vst::IComponent> component, std::string className);
    ~Vst3Plugin();
    Vst3Plugin(const Vst3Plugin&) = delete;
    Vst3Plugin& operator=(const Vst3Plugin&) = delete;

    // The host objects the plug-in sees; settings on them apply from the next call on.
    HostApplication& Host() { return *host; }
    HostComponentHandler& Handler() { return *handler; }
    const std::string& ClassName() const { return className; }

    bool Initialize(std::string& error);
    // `sampleSize` is Steinberg::Vst::kSample32 or kSample64, `processMode` a ProcessModes value.
    bool Setup(double sampleRate, Steinberg::int32 maxBlock, Steinberg::int32 sampleSize,
               std::string& error, Steinberg::int32 processMode = Steinberg::Vst::kRealtime);
    // setProcessing(false) and setActive(false) when they are on.
    void Deactivate();

    // One block of `numSamples` (at most the set-up's block). `inputs` and `outputs` hold one
    // channel pointer per channel of all audio buses of that direction, bus after bus; a null
    // table feeds silence or discards the output. Input channels are handed over as non-const
    // (the interface has no const form) but plug-ins do not write them. kInvalidArgument without
    // calling the plug-in when not set up for this sample size or the block is too long;
    // otherwise the plug-in's answer.
    Steinberg::tresult Process32(const float* const* inputs, float* const* outputs,
                                 Steinberg::int32 numSamples);
    Steinberg::tresult Process64(const double* const* inputs, double* const* outputs,
                                 Steinberg::int32 numSamples);

    Steinberg::int32 InputChannels() const { return inputChannels; }
    Steinberg::int32 OutputChannels() const { return outputChannels; }
    // Audio buses as last read (by Initialize and Setup).
    const std::vector<Steinberg::Vst::BusInfo>& AudioInputs() const { return audioInputs; }
    const std::vector<Steinberg::Vst::BusInfo>& AudioOutputs() const { return audioOutputs; }

    // Parameters in the controller's order (empty without a controller).
    const std::vector<Steinberg::Vst::ParameterInfo>& Parameters() const { return parameters; }
    // By title: an exact match first, else one that differs only in ASCII letter case; or null.
    const Steinberg::Vst::ParameterInfo* FindParameter(const std::string& title) const;
    // The parameter flagged kIsProgramChange, or null.
    const Steinberg::Vst::ParameterInfo* ProgramChangeParameter() const;
    // Sends `normalized` to the plug-in at the start of the next block and tells the controller
    // (setParamNormalized), as a host does for automation. False when the queues are full.
    bool SetParam(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized);
    // Adds one point to the next block's queue of `id` only.
    bool AddParamPoint(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                       Steinberg::Vst::ParamValue normalized);
    bool AddEvent(const Steinberg::Vst::Event& event);
    // What the plug-in wrote during the last block.
    HostParameterChanges& OutputChanges() { return *outputChanges; }
    HostEventList& OutputEvents() { return *outputEvents; }

    // Controller conversions (0 / empty without a controller).
    Steinberg::Vst::ParamValue GetParamNormalized(Steinberg::Vst::ParamID id) const;
    Steinberg::Vst::ParamValue NormalizedToPlain(Steinberg::Vst::ParamID id,
                                                 Steinberg::Vst::ParamValue normalized) const;
    Steinberg::Vst::ParamValue PlainToNormalized(Steinberg::Vst::ParamID id,
                                                 Steinberg::Vst::ParamValue plain) const;
    std::string ParamText(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue normalized) const;

    // The program lists of IUnitInfo with their program names (empty without IUnitInfo).
    std::vector<Vst3ProgramList> ProgramLists() const;

    // The side's state written into `bytes` through a HostStream; the plug-in's result.
    Steinberg::tresult GetState(Vst3StateSide side, std::vector<std::uint8_t>& bytes);
    // Loads `bytes`; a component state that is accepted also goes to the controller's
    // setComponentState, as hosts do. kNotInitialized when that side is missing.
    Steinberg::tresult SetState(Vst3StateSide side, const std::vector<std::uint8_t>& bytes);

    // Borrowed interfaces (null when missing) for calls the wrapper does not cover.
    Steinberg::Vst::IComponent* Component() const { return component.get(); }
    Steinberg::Vst::IAudioProcessor* Processor() const { return processor.get(); }
    Steinberg::Vst::IEditController* Controller() const { return controller.get(); }
    Steinberg::Vst::IUnitInfo* UnitInfo() const { return unitInfo.get(); }
    // True when the component is its own controller.
    bool SingleComponent() const { return singleComponent; }

private:
    // Channel tables and spare buffers of one sample type, sized by Setup.
    template <class Sample> struct Buffers
    {
        std::vector<Sample*> inputs;  // one per input channel, bus after bus
        std::vector<Sample*> outputs; // one per output channel
        std::vector<Sample> silence;  // maxBlock zeros, read when no input table is given
        std::vector<Sample> scratch;  // maxBlock per output channel, when no output table is given
    };

    void ReadBuses();
    template <class Sample> void PrepareBuffers(Buffers<Sample>& buffers);
    template <class Sample>
    Steinberg::tresult Process(Buffers<Sample>& buffers, Steinberg::int32 sampleSize,
                               const Sample* const* inputs, Sample* const* outputs,
                               Steinberg::int32 numSamples);

    // Declared first so that it is destroyed last: the module unloads after every interface is
    // released.
    std::shared_ptr<Vst3Module> module;
    std::string className;
    InterfacePtr<HostApplication> host;
    InterfacePtr<HostComponentHandler> handler;
    InterfacePtr<Steinberg::Vst::IComponent> component;
    InterfacePtr<Steinberg::Vst::IAudioProcessor> processor;
    InterfacePtr<Steinberg::Vst::IEditController> controller;
    InterfacePtr<Steinberg::Vst::IUnitInfo> unitInfo;
    InterfacePtr<Steinberg::Vst::IConnectionPoint> componentPoint;  // set while connected
    InterfacePtr<Steinberg::Vst::IConnectionPoint> controllerPoint; // set while connected
    bool initialized = false;
    bool controllerInitialized = false; // a separate controller was initialized
    bool singleComponent = false;
    bool busesActive = false;
    bool active = false;
    bool processing = false;

    std::vector<Steinberg::Vst::ParameterInfo> parameters;
    std::vector<Steinberg::Vst::BusInfo> audioInputs;
    std::vector<Steinberg::Vst::BusInfo> audioOutputs;
    Steinberg::int32 inputChannels = 0;
    Steinberg::int32 outputChannels = 0;

    Steinberg::Vst::ProcessSetup setup{};
    Steinberg::Vst::ProcessData data{};
    Steinberg::Vst::ProcessContext context{};
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuses;
    std::vector<Steinberg::Vst::AudioBusBuffers> outputBuses;
    Buffers<float> buffers32;
    Buffers<double> buffers64;
    InterfacePtr<HostParameterChanges> inputChanges;
    InterfacePtr<HostParameterChanges> outputChanges;
    InterfacePtr<HostEventList> inputEvents;
    InterfacePtr<HostEventList> outputEvents;
};
} // namespace vst3host
