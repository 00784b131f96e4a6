// IComponent and IAudioProcessor of the binding: buses, set-up and the audio block.
#include "vst3/IPlugVST3.h"
#include "vst3/WideText.h"

#include <algorithm>
#include <cmath>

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
        // Four channels are offered as first-order B-format, not as a quad speaker layout.
        return SpeakerArr::kBFormat1stOrder;
    case 5:
        return SpeakerArr::k50;
    case 6:
        return SpeakerArr::k51;
    default:
        return SpeakerArr::kEmpty;
    }
}

// Declared without a general body, so only the two sample types below can be used. The host's
// struct keeps both pointers in one union, so the chosen type must match the block's sample size;
// process checks that before any audio code runs.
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
    // A negative count from the host becomes zero, so the channel loops that use it don't run.
    return std::max<int32>(bus.numChannels, 0);
}

// The binding operations of one sample type: 32-bit blocks travel through the scratch buffers,
// 64-bit ones are used in place.
template <typename Sample> struct SampleOps;

template <> struct SampleOps<float>
{
    static void BindInput(IPlugBase& plug, int channel, float* data, int nFrames)
    {
        // The frame count is needed at binding time because 32-bit input goes through the scratch
        // buffers; the 64-bit version ignores it. The address of the local pointer serves as a
        // channel array of length one.
        plug.BindInputBuffersFloat(channel, 1, &data, nFrames);
    }
    static void BindOutput(IPlugBase& plug, int channel, float* data)
    {
        plug.BindOutputBuffersFloat(channel, 1, &data);
    }
    static void Run(IPlugBase& plug, int nFrames) { plug.RunBlockFloat(nFrames); }
    static void Bypass(IPlugBase& plug, int nFrames) { plug.BypassBlockFloat(nFrames); }
    static void RunMono(IPlugBase& plug, float* in, float* out, int nFrames)
    {
        plug.RunMonoBlockFloat(in, out, nFrames);
    }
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
    static void RunMono(IPlugBase& plug, double* in, double* out, int nFrames)
    {
        plug.RunMonoBlock(in, out, nFrames);
    }
};
} // namespace

tresult PLUGIN_API IPlugVST3::setActive(TBool state)
{
    ActivationChanged(state != 0);
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                 SpeakerArrangement* outputs, int32 numOuts)
{
    // This comes before the legality test, so a refused arrangement also leaves the channels
    // disconnected. ProcessAudioPieces connects them again for each piece it renders.
    ConnectInputChannels(0, InputChannelCount(), false);
    ConnectOutputChannels(0, OutputChannelCount(), false);

    // Only the first arrangement of each direction counts, and a missing one stands for zero
    // channels. LegalIO then judges the pair as a whole.
    const int in = numIns > 0 && inputs != nullptr ? SpeakerArr::getChannelCount(inputs[0]) : 0;
    const int out = numOuts > 0 && outputs != nullptr ? SpeakerArr::getChannelCount(outputs[0]) : 0;
    if (!LegalIO(in, out))
        return kResultFalse;

    const auto mainBus = [](BusList& list) -> AudioBus*
    {
        // The list yields null when there is no bus 0, and the type test has to pass before the
        // downcast, since the list holds plain Bus pointers.
        Bus* bus = list.at(0);
        return bus != nullptr && bus->isTypeOf("Vst::AudioBus") ? static_cast<AudioBus*>(bus)
                                                                : nullptr;
    };
    const AudioBus* input = mainBus(audioInputs);
    // Channel counts are compared, not layouts: a host that asks for another four-channel layout
    // keeps the existing four-channel bus.
    if (input != nullptr && SpeakerArr::getChannelCount(input->getArrangement()) != in)
    {
        // The removal drops the list's hold on the bus, so input must not be used after this.
        // AddAudioBuses makes at most one input bus, so the one added next takes index 0 again.
        audioInputs.removeAt(0);
        addAudioInput(WideText("Input").chars, ArrangementForChannels(in), kMain,
                      BusInfo::kDefaultActive);
    }
    const AudioBus* output = mainBus(audioOutputs);
    if (output != nullptr && SpeakerArr::getChannelCount(output->getArrangement()) != out)
    {
        // The replacement starts inactive, and the audio code writes nothing to it until the host
        // has activated it.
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
    // A negative latency would wrap in the unsigned result: -1 would be reported as 4294967295
    // samples.
    return static_cast<uint32>(std::max(LatencySamples(), 0));
}

tresult PLUGIN_API IPlugVST3::setupProcessing(ProcessSetup& setup)
{
    if (canProcessSampleSize(setup.symbolicSampleSize) != kResultTrue)
        return kResultFalse;
    // Nothing could render at such a set-up (a negative rate even turns the time constants into
    // growth): refused before anything changes.
    if (setup.maxSamplesPerBlock < 1 || !(setup.sampleRate > 0.0) ||
        !std::isfinite(setup.sampleRate))
        return kInvalidArgument;
    SetBypassed(false);
    // Rate and block size go in before the reset, so that the effect's reset code works with the
    // new values. The block size is also the piece length ProcessAudioPieces uses.
    SetSampleRate(setup.sampleRate);
    SetMaxBlockSize(setup.maxSamplesPerBlock);
    ResetProcessing();
    // The host reads the latency after the set-up: a change the reset made needs no notice.
    TakeLatencyNotice();
    // Stored only after the checks have passed. From here on process compares the sample size of
    // each block with this copy.
    processSetup = setup;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3::setProcessing(TBool)
{
    return kNotImplemented;
}

template <typename Sample> inline void IPlugVST3::ProcessAudio(ProcessData& data)
{
    // The usual case, one channel each way and a block that fits the scratch buffers: what
    // ProcessAudioPieces does for it, in one call. Tested first and on its own, without the
    // general path's set-up, because it runs for every host block.
    const int32 total = data.numSamples;
    // With a maximum of 1024, a mono block of 512 samples takes this path, while one of 2048 goes
    // to ProcessAudioPieces. So does a block without an output bus, and an empty one, which
    // returns there at once.
    if (total > 0 && total <= MaxBlockSize() && IsMonoIO() && data.outputs != nullptr &&
        data.numOutputs >= 1 && data.outputs[0].numChannels >= 1)
    {
        Sample** inBuffers = data.numInputs > 0 && data.inputs != nullptr
                                 ? ChannelBuffers<Sample>(data.inputs[0])
                                 : nullptr;
        Sample* in =
            inBuffers != nullptr && data.inputs[0].numChannels >= 1 ? inBuffers[0] : nullptr;
        // The activation state is kept in our own bus list, not in the host's block, so a buffer
        // supplied for an inactive bus is ignored.
        const Bus* ours = audioOutputs.at(0);
        Sample** outBuffers = ChannelBuffers<Sample>(data.outputs[0]);
        Sample* out =
            ours != nullptr && ours->isActive() && outBuffers != nullptr ? outBuffers[0] : nullptr;
        // Either pointer may be null, in which case a scratch buffer stands in for the channel.
        // The bypass flag isn't tested on this path, so a change to the bypass branch in
        // ProcessAudioPieces has to be weighed against the mono call as well.
        SampleOps<Sample>::RunMono(*this, in, out, total);
        return;
    }
    ProcessAudioPieces<Sample>(data);
}

tresult PLUGIN_API IPlugVST3::process(ProcessData& data)
{
    // Held until the call returns. Nothing in here may call TellHostLatency, because the host may
    // stop the audio thread, and wait for it, before it answers.
    IPlugLockGuard guard(PluginLock());
    // Most blocks bring no changes: asked here, so that they cost one host call.
    if (IParameterChanges* changes = data.inputParameterChanges)
    {
        if (const int32 count = changes->getParameterCount(); count > 0)
            ApplyParameterChanges(*changes, count, data.outputParameterChanges);
    }
    // Notes come after the parameter changes, so they meet the values this block brought, and
    // before the audio, so the block can sound them.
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
    // Last, so that the readings reflect the audio just rendered. They are also sent when the
    // block carried no audio.
    if (!readingIndices.empty() && data.outputParameterChanges != nullptr)
        ReportReadings(*data.outputParameterChanges);
    return kResultOk;
}

uint32 PLUGIN_API IPlugVST3::getTailSamples()
{
    return 0;
}

void IPlugVST3::AddAudioBuses()
{
    const int inputs = InputChannelCount();
    // ArrangementForChannels has layouts for one to six channels only. With no inputs, or more
    // than six, no input bus is made.
    if (inputs >= 1 && inputs <= 6)
    {
        const char* name = InputBusName(0);
        addAudioInput(WideText(name != nullptr ? name : "").chars, ArrangementForChannels(inputs),
                      kMain, BusInfo::kDefaultActive);
    }
    if (IsInstrument())
    {
        // The same pairing as in the constructor: each bus is stereo and an odd channel count is
        // rounded up, so five outputs make three buses.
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
    // The same test guards ForwardMidiEvents in process, so events are read only when this bus was
    // offered.
    if (AcceptsMidi())
        addEventInput(WideText("MIDI Input").chars, 1);
}

void IPlugVST3::ApplyParameterChanges(IParameterChanges& changes, int32 count,
                                      IParameterChanges* outputs)
{
    // Queues are applied in the host's order. A parameter queue that follows a preset change
    // overrides the preset's value, and one that precedes it is overwritten when the preset loads.
    for (int32 i = 0; i < count; ++i)
    {
        IParamValueQueue* queue = changes.getParameterData(i);
        if (queue == nullptr)
            continue;
        const int32 points = queue->getPointCount();
        int32 offset = 0;
        ParamValue value = 0.0;
        // Points before the last are passed over: a ramp of 0.2, 0.5 and 0.8 takes effect as 0.8
        // for the whole block. A queue that is empty or whose point can't be read changes nothing.
        if (points <= 0 || queue->getPoint(points - 1, offset, value) != kResultOk)
            continue;
        const ParamID id = queue->getParameterId();
        if (id == kBypassParamId)
        {
            // Exactly 0.5 still means not bypassed, and so does NaN, for which the comparison is
            // false.
            SetBypassed(value > 0.5);
        }
        else if (id == kPresetParamId)
        {
            // With five presets a value of 0.5 gives floor(2.5), preset 2. NaN and values outside
            // 0..1 give -1 and load nothing.
            const int preset = PresetForValue(value);
            if (preset >= 0 && LoadPreset(preset))
                ReportParamValues(outputs, offset);
        }
        else if (IsPluginParam(id) && !Param(static_cast<int>(id))->IsOutput())
        {
            const int paramIdx = static_cast<int>(id);
            // The value has to be in place before ParameterChanged runs, since the effect's hook
            // picks it up from the parameter. The editor is told in between, if one exists.
            Param(paramIdx)->SetFromNormalized(value);
            if (IEditor* shown = Editor())
                shown->SetControlsFromParam(paramIdx, value, true);
            ParameterChanged(paramIdx);
        }
    }
}

void IPlugVST3::ReportParamValues(IParameterChanges* outputs, int32 offset)
{
    if (outputs == nullptr)
        return;
    for (int i = 0; i < StoredParamCount(); ++i)
    {
        int32 index = 0;
        // The host may return no queue, and that parameter is then left out. The index is only an
        // output of the two host calls and isn't read here.
        IParamValueQueue* queue = outputs->addParameterData(static_cast<ParamID>(i), index);
        if (queue != nullptr)
            queue->addPoint(offset, Param(i)->NormalizedValue(), index);
    }
}

void IPlugVST3::ReportReadings(IParameterChanges& outputs)
{
    // Brings the values up to date first; the loop below merely copies them out.
    UpdateReadings();
    for (const int i : readingIndices)
    {
        const IPlugParameter& param = *Param(i);
        int32 index = 0;
        IParamValueQueue* queue = outputs.addParameterData(static_cast<ParamID>(i), index);
        if (queue != nullptr)
            queue->addPoint(0, param.NormalizedValue(), index);
    }
}

void IPlugVST3::ForwardMidiEvents(IEventList* events)
{
    if (events == nullptr)
        return;
    const int32 count = events->getEventCount();
    for (int32 i = 0; i < count; ++i)
    {
        // Made afresh for each event, so no field carries over from the one before.
        Event event{};
        if (events->getEvent(i, event) != kResultOk)
            continue;
        IMidiMessage msg;
        // Counted from the start of the host's block, also when ProcessAudioPieces later splits
        // that block.
        msg.offset = event.sampleOffset;
        if (event.type == Event::kNoteOnEvent)
        {
            // A velocity outside 0..1 (or NaN) would not fit the data byte.
            const float velocity = std::clamp(event.noteOn.velocity, 0.0f, 1.0f);
            // The high half of the byte marks a note-on and the low half carries the channel:
            // channel 2 gives 0x92. The mask keeps a larger channel number from spilling into the
            // message type.
            msg.status = static_cast<std::uint8_t>(0x90 | (event.noteOn.channel & 0x0F));
            msg.data1 = static_cast<std::uint8_t>(event.noteOn.pitch);
            // std::clamp lets NaN through, and converting NaN to an integer is undefined, hence
            // the separate test. The product is cut off, not rounded: 0.5 gives 63.5 and is sent
            // as 63, while 1.0 gives 127.
            msg.data2 = static_cast<std::uint8_t>(std::isnan(velocity) ? 0.0f : velocity * 127.0f);
        }
        else if (event.type == Event::kNoteOffEvent)
        {
            msg.status = static_cast<std::uint8_t>(0x80 | (event.noteOff.channel & 0x0F));
            msg.data1 = static_cast<std::uint8_t>(event.noteOff.pitch);
            // The release velocity of the host's event is not passed on.
            msg.data2 = 0;
        }
        else
        {
            // Event types other than note-on and note-off end here and never reach
            // HandleMidiMessage.
            continue;
        }
        HandleMidiMessage(msg);
    }
}

template <typename Sample> void IPlugVST3::ProcessAudioPieces(ProcessData& data)
{
    const int32 total = data.numSamples;
    if (total <= 0)
        return;
    const int nIn = InputChannelCount();
    const int nOut = OutputChannelCount();
    // Only the first host input bus is read. If it or its buffers are missing, inChannels stays 0
    // and every plug-in input is disconnected below.
    const AudioBusBuffers* hostIn = data.numInputs > 0 ? data.inputs : nullptr;
    Sample** inBuffers = hostIn != nullptr ? ChannelBuffers<Sample>(hostIn[0]) : nullptr;
    const int32 inChannels = inBuffers != nullptr ? ChannelCount(hostIn[0]) : 0;
    const int32 hostOutBuses = data.outputs != nullptr ? std::max<int32>(data.numOutputs, 0) : 0;

    // A host output channel the plug-in writes: on an active bus, with a buffer.
    const auto outputChannel = [&](int32 bus, int32 c) -> Sample*
    {
        // Null for a host bus beyond the ones we registered. The caller keeps c below the bus's
        // channel count, and must test the result because the host's own entry may be null too.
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
        // With 2500 samples and a maximum of 1024 the pieces are 1024, 1024 and 452 samples long.
        const int n = static_cast<int>(std::min<int32>(chunk, total - offset));

        for (int c = 0; c < nIn; ++c)
        {
            // Plug-in inputs beyond the host's channels get null and are marked disconnected, so
            // they don't keep a pointer from an earlier piece or block.
            Sample* in = c < inChannels ? inBuffers[c] : nullptr;
            ConnectInputChannels(c, 1, in != nullptr);
            if (in != nullptr)
                SampleOps<Sample>::BindInput(*this, c, in + offset, n);
        }

        // Plug-in outputs are numbered straight across the host's buses: with stereo buses,
        // channel 0 of bus 1 is plug-in output 2.
        int first = 0;
        for (int32 bus = 0; bus < hostOutBuses && first < nOut; ++bus)
        {
            const int32 channels = std::min<int32>(ChannelCount(data.outputs[bus]), nOut - first);
            for (int32 c = 0; c < channels; ++c)
            {
                Sample* out = outputChannel(bus, c);
                // Channels of an inactive bus are disconnected but still counted in first, so
                // later buses keep their channel numbers whichever buses are active.
                ConnectOutputChannels(first + c, 1, out != nullptr);
                if (out != nullptr)
                    SampleOps<Sample>::BindOutput(*this, first + c, out + offset);
            }
            first += channels;
        }
        // Outputs the host's buses didn't cover are disconnected; when all were covered the count
        // is zero.
        ConnectOutputChannels(first, nOut - first, false);

        // Bypass uses the same bindings as rendering, so both have to come after the connections
        // above.
        if (Bypassed())
            SampleOps<Sample>::Bypass(*this, n);
        else
            SampleOps<Sample>::Run(*this, n);
    }
}
