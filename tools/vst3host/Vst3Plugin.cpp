/*
 * Drives one plug-in instance through its host-side life: bring-up, configuration for a block size
 * and sample type, block processing, state transfer and teardown. Initialize must succeed before
 * Setup, and Setup before a block is accepted; the flags for initialized, buses active, active and
 * processing record how far things got, so that teardown undoes just those steps. Between blocks,
 * parameter points and events collect in the input objects that the shared process data points to.
 * Process then hands that data to the plug-in, empties the inputs and leaves the outputs readable
 * until the next accepted block.
 */
#include "Vst3Plugin.h"

#include "HostStream.h"
#include "HostText.h"
#include "Vst3Module.h"

#include <algorithm>
#include <cctype>
#include <cmath>

using namespace Steinberg;

namespace vst3host
{
namespace
{
constexpr int kMinQueues = 16;      // parameter queues per block, at least
constexpr int kPointsPerQueue = 64; // points per parameter and block
constexpr int kEventsPerBlock = 1024;

// The size test comes first because std::equal takes only the start of `b` and would read past a
// shorter string. The casts matter for the UTF-8 titles compared here: bytes above 127 can be
// negative as char, which std::tolower does not accept.
bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [](char x, char y)
                      {
                          return std::tolower(static_cast<unsigned char>(x)) ==
                                 std::tolower(static_cast<unsigned char>(y));
                      });
}

// `id` is really a pointer here, since array parameters decay, so the length has to come from
// sizeof(TUID); sizeof(id) would give the size of a pointer.
bool AllZero(const TUID id)
{
    return std::all_of(id, id + sizeof(TUID), [](char8 c) { return c == 0; });
}
} // namespace

// Makes no call on the component. The parameter queues get the minimum size so that the pointers
// are usable straight away; Initialize replaces them once the parameter count is known.
Vst3Plugin::Vst3Plugin(std::shared_ptr<Vst3Module> owner, InterfacePtr<Vst::IComponent> made,
                       std::string name)
    : module(std::move(owner)), className(std::move(name)), host(MakeHostObject<HostApplication>()),
      handler(MakeHostObject<HostComponentHandler>()), component(std::move(made)),
      inputChanges(MakeHostObject<HostParameterChanges>(kMinQueues, kPointsPerQueue)),
      outputChanges(MakeHostObject<HostParameterChanges>(kMinQueues, kPointsPerQueue)),
      inputEvents(MakeHostObject<HostEventList>(kEventsPerBlock)),
      outputEvents(MakeHostObject<HostEventList>(kEventsPerBlock))
{
}

// Undoes the set-up in reverse. Each step depends on a flag or pointer left by a step that
// succeeded, so an instance whose Initialize or Setup stopped halfway is also taken down
// correctly.
Vst3Plugin::~Vst3Plugin()
{
    Deactivate();
    if (busesActive)
    {
        for (std::size_t i = 0; i < audioInputs.size(); ++i)
            component->activateBus(Vst::kAudio, Vst::kInput, static_cast<int32>(i), false);
        for (std::size_t i = 0; i < audioOutputs.size(); ++i)
            component->activateBus(Vst::kAudio, Vst::kOutput, static_cast<int32>(i), false);
    }
    // Both points are set only for a separate controller. They are disconnected while both sides
    // are still initialized, before either terminate.
    if (componentPoint && controllerPoint)
    {
        componentPoint->disconnect(controllerPoint.get());
        controllerPoint->disconnect(componentPoint.get());
    }
    componentPoint.reset();
    controllerPoint.reset();
    unitInfo.reset();
    // A component that is its own controller leaves this flag false, so the one object is not
    // terminated twice: component->terminate() below covers it.
    if (controllerInitialized)
        controller->terminate();
    controller.reset();
    if (initialized)
        component->terminate();
    processor.reset();
    component.reset();
}

bool Vst3Plugin::Initialize(std::string& error)
{
    if (initialized)
    {
        error = className + " is already initialized";
        return false;
    }
    // Asked for before initialize, so a class without audio processing is turned away with nothing
    // to terminate.
    processor = component.Query<Vst::IAudioProcessor>();
    if (!processor)
    {
        error = className + " has no IAudioProcessor";
        return false;
    }
    const tresult result = component->initialize(static_cast<Vst::IHostApplication*>(host.get()));
    if (result != kResultOk)
    {
        error = "initialize of " + className + " failed (" + ResultName(result) + ")";
        return false;
    }
    // Set right after success, not at the end: if the controller fails further down, the
    // destructor still has to terminate the component. It also means that a second Initialize is
    // refused after such a failure.
    initialized = true;

    controller = component.Query<Vst::IEditController>();
    singleComponent = static_cast<bool>(controller);
    TUID controllerId = {};
    // Reached only when the component does not answer IEditController. A missing or all-zero class
    // id, or a createInstance that fails, is no error: the plug-in carries on without a controller
    // and its parameter list stays empty.
    if (!controller && component->getControllerClassId(controllerId) == kResultOk &&
        !AllZero(controllerId))
    {
        void* object = nullptr;
        if (module->Factory()->createInstance(controllerId, Vst::IEditController::iid, &object) ==
                kResultOk &&
            object != nullptr)
        {
            // createInstance returns a reference that belongs to the caller, hence Adopt.
            controller = InterfacePtr<Vst::IEditController>::Adopt(
                static_cast<Vst::IEditController*>(object));
            const tresult controllerResult =
                controller->initialize(static_cast<Vst::IHostApplication*>(host.get()));
            if (controllerResult != kResultOk)
            {
                // Dropped without terminate, because its initialize did not succeed;
                // controllerInitialized stays false for the same reason.
                controller.reset();
                error = "initialize of the controller of " + className + " failed (" +
                        ResultName(controllerResult) + ")";
                return false;
            }
            controllerInitialized = true;
            componentPoint = component.Query<Vst::IConnectionPoint>();
            controllerPoint = controller.Query<Vst::IConnectionPoint>();
            if (componentPoint && controllerPoint)
            {
                componentPoint->connect(controllerPoint.get());
                controllerPoint->connect(componentPoint.get());
            }
        }
    }

    if (controller)
    {
        controller->setComponentHandler(handler.get());
        InterfacePtr<HostStream> state = MakeHostObject<HostStream>();
        if (component->getState(state.get()) == kResultOk)
        {
            // getState wrote the stream up to its end, so without the rewind the controller would
            // start reading there and find nothing.
            state->Rewind();
            controller->setComponentState(state.get());
        }
        const int32 count = controller->getParameterCount();
        for (int32 i = 0; i < count; ++i)
        {
            Vst::ParameterInfo info{};
            // Entries that fail are skipped, so a position in `parameters` can differ from the
            // controller's own index. Identify parameters by their id.
            if (controller->getParameterInfo(i, info) == kResultOk)
                parameters.push_back(info);
        }
        unitInfo = controller.Query<Vst::IUnitInfo>();
    }
    // One queue per parameter, but never under the minimum: 40 parameters give 40 queues, 3 give
    // 16. Points queued before this call are lost with the old objects.
    const int queues = std::max(kMinQueues, static_cast<int>(parameters.size()));
    inputChanges = MakeHostObject<HostParameterChanges>(queues, kPointsPerQueue);
    outputChanges = MakeHostObject<HostParameterChanges>(queues, kPointsPerQueue);
    ReadBuses();
    return true;
}

bool Vst3Plugin::Setup(double sampleRate, int32 maxBlock, int32 sampleSize, std::string& error,
                       int32 processMode)
{
    if (!initialized)
    {
        error = className + " is not initialized";
        return false;
    }
    if (sampleSize != Vst::kSample32 && sampleSize != Vst::kSample64)
    {
        error = "unknown sample size " + std::to_string(sampleSize);
        return false;
    }
    // Written as !(sampleRate > 0.0) so that NaN is refused too; sampleRate <= 0.0 would let it
    // through.
    if (maxBlock <= 0 || !(sampleRate > 0.0))
    {
        error = "block size and sample rate must be positive";
        return false;
    }
    // Set-up changes need an inactive plug-in. From here on a failure leaves it inactive, and
    // Process refuses blocks until a later Setup succeeds.
    Deactivate();
    if (processor->canProcessSampleSize(sampleSize) != kResultOk)
    {
        error = className + " cannot process " +
                (sampleSize == Vst::kSample32 ? "32-bit" : "64-bit") + " samples";
        return false;
    }
    Vst::ProcessSetup wanted{processMode, sampleSize, maxBlock, sampleRate};
    const tresult result = processor->setupProcessing(wanted);
    if (result != kResultOk)
    {
        error = "setupProcessing of " + className + " failed (" + ResultName(result) + ")";
        return false;
    }
    setup = wanted;
    // Every time: buses made since the last set-up (new arrangements) start inactive.
    ReadBuses();
    for (std::size_t i = 0; i < audioInputs.size(); ++i)
        component->activateBus(Vst::kAudio, Vst::kInput, static_cast<int32>(i), true);
    for (std::size_t i = 0; i < audioOutputs.size(); ++i)
        component->activateBus(Vst::kAudio, Vst::kOutput, static_cast<int32>(i), true);
    // Set before setActive is tried, so that the destructor switches the buses off even when
    // activation fails.
    busesActive = true;
    const tresult activation = component->setActive(true);
    if (activation != kResultOk)
    {
        error = "setActive of " + className + " failed (" + ResultName(activation) + ")";
        return false;
    }
    active = true;
    processor->setProcessing(true); // kNotImplemented is a fine answer
    processing = true;

    // The bus arrays must have their final size before PrepareBuffers fills them and before `data`
    // takes their addresses. Those addresses hold until the next Setup.
    inputBuses.assign(audioInputs.size(), Vst::AudioBusBuffers{});
    outputBuses.assign(audioOutputs.size(), Vst::AudioBusBuffers{});
    if (sampleSize == Vst::kSample32)
        PrepareBuffers(buffers32);
    else
        PrepareBuffers(buffers64);
    data = Vst::ProcessData{};
    data.processMode = processMode;
    data.symbolicSampleSize = sampleSize;
    data.numInputs = static_cast<int32>(inputBuses.size());
    data.numOutputs = static_cast<int32>(outputBuses.size());
    data.inputs = inputBuses.empty() ? nullptr : inputBuses.data();
    data.outputs = outputBuses.empty() ? nullptr : outputBuses.data();
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.inputEvents = inputEvents.get();
    data.outputEvents = outputEvents.get();
    // `data` points at a member of this object, which works because the class can be neither
    // copied nor moved.
    data.processContext = &context;
    // A fresh context drops the sample positions that Process has advanced, so each Setup starts
    // the timeline over.
    context = Vst::ProcessContext{};
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kContTimeValid;
    context.sampleRate = sampleRate;
    return true;
}

// Takes the two states down in the opposite order to Setup. The flags make repeated calls
// harmless. The buses stay activated; only the destructor turns them off.
void Vst3Plugin::Deactivate()
{
    if (processing)
        processor->setProcessing(false);
    processing = false;
    if (active)
        component->setActive(false);
    active = false;
}

tresult Vst3Plugin::Process32(const float* const* inputs, float* const* outputs, int32 numSamples)
{
    return Process(buffers32, Vst::kSample32, inputs, outputs, numSamples);
}

tresult Vst3Plugin::Process64(const double* const* inputs, double* const* outputs, int32 numSamples)
{
    return Process(buffers64, Vst::kSample64, inputs, outputs, numSamples);
}

const Vst::ParameterInfo* Vst3Plugin::FindParameter(const std::string& title) const
{
    // Two full passes, so an exact title wins even behind a near match: with "gain" listed before
    // "Gain", asking for "Gain" returns the second.
    for (const Vst::ParameterInfo& info : parameters)
    {
        if (Utf16ToUtf8(info.title) == title)
            return &info;
    }
    for (const Vst::ParameterInfo& info : parameters)
    {
        if (SameIgnoringCase(Utf16ToUtf8(info.title), title))
            return &info;
    }
    return nullptr;
}

const Vst::ParameterInfo* Vst3Plugin::ProgramChangeParameter() const
{
    for (const Vst::ParameterInfo& info : parameters)
    {
        if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            return &info;
    }
    return nullptr;
}

bool Vst3Plugin::SetParam(Vst::ParamID id, Vst::ParamValue normalized)
{
    // The controller is told even when the queue then has no room, so a false result means only
    // that the processor will not get the value.
    if (controller)
        controller->setParamNormalized(id, normalized);
    return inputChanges->AddChange(id, 0, normalized);
}

bool Vst3Plugin::AddParamPoint(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue normalized)
{
    return inputChanges->AddChange(id, sampleOffset, normalized);
}

bool Vst3Plugin::AddEvent(const Vst::Event& event)
{
    // addEvent takes a non-const reference, so the caller's const event is copied first.
    Vst::Event copy = event;
    return inputEvents->addEvent(copy) == kResultOk;
}

Vst::ParamValue Vst3Plugin::GetParamNormalized(Vst::ParamID id) const
{
    return controller ? controller->getParamNormalized(id) : 0.0;
}

Vst::ParamValue Vst3Plugin::NormalizedToPlain(Vst::ParamID id, Vst::ParamValue normalized) const
{
    return controller ? controller->normalizedParamToPlain(id, normalized) : 0.0;
}

Vst::ParamValue Vst3Plugin::PlainToNormalized(Vst::ParamID id, Vst::ParamValue plain) const
{
    return controller ? controller->plainParamToNormalized(id, plain) : 0.0;
}

std::string Vst3Plugin::ParamText(Vst::ParamID id, Vst::ParamValue normalized) const
{
    Vst::String128 text = {};
    if (!controller || controller->getParamStringByValue(id, normalized, text) != kResultOk)
        return {};
    return Utf16ToUtf8(text);
}

std::vector<Vst3ProgramList> Vst3Plugin::ProgramLists() const
{
    std::vector<Vst3ProgramList> lists;
    if (!unitInfo)
        return lists;
    // Index 0 is always asked: some plug-ins describe a list there while counting none.
    const int32 count = std::max<int32>(unitInfo->getProgramListCount(), 1);
    for (int32 i = 0; i < count; ++i)
    {
        Vst::ProgramListInfo info{};
        if (unitInfo->getProgramListInfo(i, info) != kResultOk)
            continue;
        Vst3ProgramList list;
        list.id = info.id;
        list.name = Utf16ToUtf8(info.name);
        for (int32 p = 0; p < info.programCount; ++p)
        {
            Vst::String128 name = {};
            // The result is not checked: a name is added for each program either way, which keeps
            // positions in `programs` equal to the plug-in's program indices.
            unitInfo->getProgramName(info.id, p, name);
            list.programs.push_back(Utf16ToUtf8(name));
        }
        lists.push_back(std::move(list));
    }
    return lists;
}

tresult Vst3Plugin::GetState(Vst3StateSide side, std::vector<std::uint8_t>& bytes)
{
    InterfacePtr<HostStream> stream = MakeHostObject<HostStream>();
    // Remains the answer when the controller side is asked for and there is none. `bytes` is
    // overwritten in any case, also after a failure.
    tresult result = kNotInitialized;
    if (side == Vst3StateSide::kComponent)
        result = component->getState(stream.get());
    else if (controller)
        result = controller->getState(stream.get());
    bytes = stream->Bytes();
    return result;
}

tresult Vst3Plugin::SetState(Vst3StateSide side, const std::vector<std::uint8_t>& bytes)
{
    InterfacePtr<HostStream> stream = MakeHostObject<HostStream>(bytes);
    if (side == Vst3StateSide::kController)
        return controller ? controller->setState(stream.get()) : kNotInitialized;
    const tresult result = component->setState(stream.get());
    if (result == kResultOk && controller)
    {
        // The component has already read the stream, so the controller needs it back at the start.
        stream->Rewind();
        controller->setComponentState(stream.get());
    }
    return result;
}

void Vst3Plugin::ReadBuses()
{
    audioInputs.clear();
    audioOutputs.clear();
    inputChannels = 0;
    outputChannels = 0;
    for (Vst::BusDirection direction : {Vst::kInput, Vst::kOutput})
    {
        std::vector<Vst::BusInfo>& buses = direction == Vst::kInput ? audioInputs : audioOutputs;
        const int32 count = component->getBusCount(Vst::kAudio, direction);
        for (int32 i = 0; i < count; ++i)
        {
            Vst::BusInfo info{};
            if (component->getBusInfo(Vst::kAudio, direction, i, info) != kResultOk)
                info.channelCount = 0; // keep bus indices aligned with the plug-in's
            // A negative count would become a huge size once PrepareBuffers casts the totals to
            // std::size_t.
            info.channelCount = std::max<int32>(info.channelCount, 0);
            buses.push_back(info);
            (direction == Vst::kInput ? inputChannels : outputChannels) += info.channelCount;
        }
    }
}

// Sizes everything for the largest allowed block, so that Process only has to write pointers.
// Needs ReadBuses and the resized bus arrays beforehand.
template <class Sample> void Vst3Plugin::PrepareBuffers(Buffers<Sample>& buffers)
{
    const auto block = static_cast<std::size_t>(setup.maxSamplesPerBlock);
    buffers.inputs.assign(static_cast<std::size_t>(inputChannels), nullptr);
    buffers.outputs.assign(static_cast<std::size_t>(outputChannels), nullptr);
    buffers.silence.assign(block, Sample(0));
    buffers.scratch.assign(block * static_cast<std::size_t>(outputChannels), Sample(0));
    // Each bus points at its part of the channel tables, once; a block only fills the tables.
    const auto bind = [](std::vector<Vst::AudioBusBuffers>& buses,
                         const std::vector<Vst::BusInfo>& infos, std::vector<Sample*>& table)
    {
        // `first` is the running channel offset. With buses of 2 and 1 channels, the first bus
        // starts at table entry 0 and the second at entry 2. The tables must not be resized
        // afterwards, since the buses keep pointers into them.
        std::size_t first = 0;
        for (std::size_t b = 0; b < buses.size(); ++b)
        {
            buses[b].numChannels = infos[b].channelCount;
            Sample** channels = table.empty() ? nullptr : table.data() + first;
            if constexpr (sizeof(Sample) == sizeof(float))
                buses[b].channelBuffers32 = channels;
            else
                buses[b].channelBuffers64 = channels;
            first += static_cast<std::size_t>(infos[b].channelCount);
        }
    };
    bind(inputBuses, audioInputs, buffers.inputs);
    bind(outputBuses, audioOutputs, buffers.outputs);
}

template <class Sample>
tresult Vst3Plugin::Process(Buffers<Sample>& buffers, int32 sampleSize, const Sample* const* inputs,
                            Sample* const* outputs, int32 numSamples)
{
    // A refused block returns before the queues are touched, so pending parameter points and
    // events wait for the next accepted one. The sample size check also keeps out tables that the
    // current Setup did not prepare. Zero samples are allowed.
    if (!processing || setup.symbolicSampleSize != sampleSize || numSamples < 0 ||
        numSamples > setup.maxSamplesPerBlock)
        return kInvalidArgument;
    // All input channels can share the one silence buffer because they are only read. Outputs each
    // need their own stretch of scratch: with a maximum block of 512, channel 2 starts at sample
    // 1024, whatever numSamples is.
    for (std::size_t c = 0; c < buffers.inputs.size(); ++c)
        buffers.inputs[c] =
            inputs != nullptr ? const_cast<Sample*>(inputs[c]) : buffers.silence.data();
    const auto block = static_cast<std::size_t>(setup.maxSamplesPerBlock);
    for (std::size_t c = 0; c < buffers.outputs.size(); ++c)
        buffers.outputs[c] = outputs != nullptr ? outputs[c] : buffers.scratch.data() + c * block;
    for (Vst::AudioBusBuffers& bus : inputBuses)
        bus.silenceFlags = 0;
    for (Vst::AudioBusBuffers& bus : outputBuses)
        bus.silenceFlags = 0;
    data.numSamples = numSamples;
    // Outputs are cleared before the call and inputs after it. The caller can therefore read the
    // last block's output between calls, and no input is delivered twice.
    outputChanges->Clear();
    outputEvents->Clear();
    const tresult result = processor->process(data);
    inputChanges->Clear();
    inputEvents->Clear();
    // Advances by the actual block length, also when the plug-in reports an error: blocks of 512
    // and 100 samples put the third block at 612.
    context.projectTimeSamples += numSamples;
    context.continousTimeSamples += numSamples;
    return result;
}
} // namespace vst3host
