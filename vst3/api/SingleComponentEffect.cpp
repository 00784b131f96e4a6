/*
 * Serves as component, audio processor and edit controller in one object. The add methods fill
 * three bus lists, and the host's bus calls find them again through getBusList or directly. Life
 * cycle calls and unrecognised interface requests pass on to EditController. process, setState and
 * getState answer kNotImplemented here, so a working effect overrides them.
 */
#include "SingleComponentEffect.h"

namespace Steinberg
{
namespace Vst
{
namespace
{
// Copies `arrangements` onto the audio buses of `list`, one per bus.
void applyArrangements(BusList& list, const SpeakerArrangement* arrangements)
{
    // Reads one array entry for each bus, so the caller must have checked the length. A null array
    // is acceptable for an empty list, because the loop body never runs.
    for (int32 i = 0; i < list.count(); ++i)
    {
        Bus* bus = list.at(i);
        // The class name check is what makes the static_cast valid. A bus of another class is
        // skipped but still uses up its array entry.
        if (bus->isTypeOf("Vst::AudioBus"))
            static_cast<AudioBus*>(bus)->setArrangement(arrangements[i]);
    }
}
} // namespace

// Gives processSetup usable values before the host calls setupProcessing: realtime, 32-bit
// samples, blocks of 1024 at 44100 Hz.
SingleComponentEffect::SingleComponentEffect() : processSetup{kRealtime, kSample32, 1024, 44100.0}
{
}

tresult PLUGIN_API SingleComponentEffect::initialize(FUnknown* context)
{
    return EditController::initialize(context);
}

tresult PLUGIN_API SingleComponentEffect::terminate()
{
    // The bus lists are dealt with before the base class shuts down, and its result becomes the
    // answer.
    audioInputs.empty();
    audioOutputs.empty();
    eventInputs.empty();
    return EditController::terminate();
}

tresult PLUGIN_API SingleComponentEffect::getControllerClassId(TUID)
{
    // Component and controller are the same object, so there is no separate controller class to
    // name.
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setIoMode(IoMode)
{
    return kNotImplemented;
}

int32 PLUGIN_API SingleComponentEffect::getBusCount(MediaType type, BusDirection dir)
{
    const BusList* list = getBusList(type, dir);
    // A combination without a list, such as event outputs, counts as zero buses and is not an
    // error.
    return list == nullptr ? 0 : list->count();
}

tresult PLUGIN_API SingleComponentEffect::getBusInfo(MediaType type, BusDirection dir, int32 index,
                                                     BusInfo& bus)
{
    const BusList* list = getBusList(type, dir);
    // The null test must come first, as getInfo is called through the pointer. An index that
    // getInfo refuses ends in the same error.
    if (list == nullptr || !list->getInfo(index, bus))
        return kInvalidArgument;
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getRoutingInfo(RoutingInfo&, RoutingInfo&)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::activateBus(MediaType type, BusDirection dir, int32 index,
                                                      TBool state)
{
    BusList* list = getBusList(type, dir);
    Bus* bus = list == nullptr ? nullptr : list->at(index);
    if (bus == nullptr)
        return kInvalidArgument;
    bus->setActive(state != 0);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::setActive(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::getState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API SingleComponentEffect::setBusArrangements(SpeakerArrangement* inputs,
                                                             int32 numIns,
                                                             SpeakerArrangement* outputs,
                                                             int32 numOuts)
{
    // The counts must match exactly: an effect with one input bus refuses a request for two. Both
    // checks run before anything is applied, so a refusal leaves all arrangements as they were.
    if (numIns != audioInputs.count() || numOuts != audioOutputs.count())
        return kResultFalse;
    // A null array is refused only when its count says there is something to read.
    if ((numIns > 0 && inputs == nullptr) || (numOuts > 0 && outputs == nullptr))
        return kResultFalse;
    applyArrangements(audioInputs, inputs);
    applyArrangements(audioOutputs, outputs);
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::getBusArrangement(BusDirection dir, int32 index,
                                                            SpeakerArrangement& arr)
{
    // The media type is fixed to kAudio, so `index` counts audio buses alone.
    BusList* list = getBusList(kAudio, dir);
    Bus* bus = list == nullptr ? nullptr : list->at(index);
    if (bus == nullptr || !bus->isTypeOf("Vst::AudioBus"))
        return kResultFalse;
    arr = static_cast<AudioBus*>(bus)->getArrangement();
    return kResultTrue;
}

tresult PLUGIN_API SingleComponentEffect::canProcessSampleSize(int32 symbolicSampleSize)
{
    return symbolicSampleSize == kSample32 ? kResultTrue : kResultFalse;
}

uint32 PLUGIN_API SingleComponentEffect::getLatencySamples()
{
    return 0;
}

tresult PLUGIN_API SingleComponentEffect::setupProcessing(ProcessSetup& setup)
{
    // Asks through the virtual method, so a subclass that accepts another sample size there is
    // also accepted here. A refused setup leaves the previous one in place.
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::setProcessing(TBool)
{
    return kResultOk;
}

tresult PLUGIN_API SingleComponentEffect::process(ProcessData&)
{
    return kNotImplemented;
}

uint32 PLUGIN_API SingleComponentEffect::getTailSamples()
{
    return kNoTail;
}

tresult PLUGIN_API SingleComponentEffect::queryInterface(const TUID _iid, void** obj)
{
    // The two processor-side interfaces are tried first because EditController is the fallback for
    // every other ID.
    if (answerInterface<IComponent>(this, _iid, obj) ||
        answerInterface<IAudioProcessor>(this, _iid, obj))
        return kResultOk;
    return EditController::queryInterface(_iid, obj);
}

AudioBus* SingleComponentEffect::addAudioInput(const TChar* name, SpeakerArrangement arr,
                                               BusType type, uint32 flags)
{
    auto* bus = new AudioBus(name, type, flags, arr);
    // The list and the caller get the same bus, so changes made through the returned pointer show
    // up in what the host reads.
    audioInputs.add(bus);
    return bus;
}

AudioBus* SingleComponentEffect::addAudioOutput(const TChar* name, SpeakerArrangement arr,
                                                BusType type, uint32 flags)
{
    auto* bus = new AudioBus(name, type, flags, arr);
    audioOutputs.add(bus);
    return bus;
}

EventBus* SingleComponentEffect::addEventInput(const TChar* name, int32 channels, BusType type,
                                               uint32 flags)
{
    // The constructor takes `channels` last, after `flags`, unlike the parameter order of this
    // method.
    auto* bus = new EventBus(name, type, flags, channels);
    eventInputs.add(bus);
    return bus;
}

BusList* SingleComponentEffect::getBusList(MediaType type, BusDirection dir)
{
    // Three combinations have a list: audio input, audio output and event input. Everything else,
    // including an unknown direction, gives null, which callers must test before use.
    if (type == kAudio)
        return dir == kInput ? &audioInputs : dir == kOutput ? &audioOutputs : nullptr;
    if (type == kEvent && dir == kInput)
        return &eventInputs;
    return nullptr;
}
} // namespace Vst
} // namespace Steinberg
