// libFuzzer target: one limiter object per input, driven by a script read from the input bytes.
// Each step is a state load from arbitrary bytes, a block of arbitrary length and content with
// arbitrary parameter-change queues, a host-stored parameter value, or a state save. After every
// step each parameter must be a number inside its range (abort otherwise); the sanitizers catch
// the rest.
//
// Input layout (every field little-endian; a field past the end of the input reads as zeros):
//   u8 flags (bit 0: 64-bit samples), u16 max block (modulo 4097), u8 sample-rate choice;
//   then steps, each starting with a u8 kind (modulo 4):
//   0 state load:    u16 length, that many bytes
//   1 block:         i16 length (modulo 8193, may be negative), u8 buffer shape, u8 queue count
//                    (modulo 9), per queue: a parameter ID choice, u8 point count (modulo 6) and
//                    per point an i32 offset and a value choice; then the input samples
//   2 stored value:  a parameter ID choice, a value choice
//   3 state save
//   parameter ID choice: u8; 0..4 the knobs, 5 bypass, 6 preset, 7 an explicit u32, 8..10 the
//                        parameters 5..7 (ceiling mode, ceiling, the reading), other values
//                        taken as the ID itself
//   value choice:        u8; 0 NaN, 1 +inf, 2 −inf, 3 an explicit f64, else (choice − 4) ÷ 200
#include "FuzzScript.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3host/HostApplication.h"
#include "vst3host/HostParameterChanges.h"
#include "vst3host/HostStream.h"
#include "vst3host/InterfacePtr.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Steinberg;

namespace
{
using fuzz::CheckParameters;
using fuzz::Script;
using fuzz::TakeParamId;
using fuzz::TakeValue;

// One block of `frames` samples in the buffer shape the script chooses: bit 0 no input bus,
// bit 1 a null input channel, bit 2 a null output channel, bit 3 two channels per bus, bit 4 a
// second output bus, bit 5 in place (the output is the input buffer), bit 6 no channel tables.
template <typename Sample>
void RunBlock(ZarvoLimiter& plug, Script& script, int frames, std::uint8_t shape,
              Vst::IParameterChanges* changes, int32 sampleSize)
{
    const std::size_t n = frames > 0 ? static_cast<std::size_t>(frames) : 0;
    std::vector<Sample> in0(n), in1(n), out0(n), out1(n), out2(n), out3(n);
    script.TakeBytes(in0.data(), n * sizeof(Sample));
    Sample* inputs[2] = {(shape & 2) ? nullptr : in0.data(), in1.data()};
    Sample* outputs[4] = {(shape & 4)    ? nullptr
                          : (shape & 32) ? in0.data()
                                         : out0.data(),
                          out1.data(), out2.data(), out3.data()};
    const int32 channels = (shape & 8) ? 2 : 1;
    Vst::AudioBusBuffers inBus{};
    Vst::AudioBusBuffers outBuses[2]{};
    inBus.numChannels = channels;
    outBuses[0].numChannels = outBuses[1].numChannels = channels;
    const bool tables = (shape & 64) == 0;
    if constexpr (sizeof(Sample) == sizeof(float))
    {
        inBus.channelBuffers32 = tables ? inputs : nullptr;
        outBuses[0].channelBuffers32 = tables ? outputs : nullptr;
        outBuses[1].channelBuffers32 = tables ? outputs + 2 : nullptr;
    }
    else
    {
        inBus.channelBuffers64 = tables ? inputs : nullptr;
        outBuses[0].channelBuffers64 = tables ? outputs : nullptr;
        outBuses[1].channelBuffers64 = tables ? outputs + 2 : nullptr;
    }
    Vst::ProcessData data{};
    data.symbolicSampleSize = sampleSize;
    data.numSamples = frames;
    data.numInputs = (shape & 1) ? 0 : 1;
    data.numOutputs = (shape & 16) ? 2 : 1;
    data.inputs = &inBus;
    data.outputs = outBuses;
    data.inputParameterChanges = changes;
    plug.process(data);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    Script script(bytes, size);
    const std::uint8_t flags = script.Take<std::uint8_t>();
    const int32 sampleSize = (flags & 1) ? Vst::kSample64 : Vst::kSample32;
    const int32 maxBlock = script.Take<std::uint16_t>() % 4097;
    const double rates[] = {44100.0, 48000.0, 96000.0, 8000.0};
    const double rate = rates[script.Take<std::uint8_t>() % 4];

    auto* plug = new ZarvoLimiter();
    const auto app = vst3host::MakeHostObject<vst3host::HostApplication>();
    plug->initialize(app.get());
    plug->activateBus(Vst::kAudio, Vst::kInput, 0, true);
    plug->activateBus(Vst::kAudio, Vst::kOutput, 0, true);
    Vst::ProcessSetup setup{Vst::kRealtime, sampleSize, maxBlock, rate};
    plug->setupProcessing(setup);
    plug->setActive(true);
    CheckParameters(*plug);

    const auto changes = vst3host::MakeHostObject<vst3host::HostParameterChanges>(8, 5);
    for (int step = 0; step < 64 && !script.Done(); ++step)
    {
        switch (script.Take<std::uint8_t>() % 4)
        {
        case 0:
        {
            std::vector<std::uint8_t> blob(script.Take<std::uint16_t>());
            blob.resize(script.TakeBytes(blob.data(), blob.size()));
            const auto stream = vst3host::MakeHostObject<vst3host::HostStream>(blob);
            plug->setState(stream.get());
            break;
        }
        case 1:
        {
            const int frames = script.Take<std::int16_t>() % 8193;
            const auto shape = script.Take<std::uint8_t>();
            changes->Clear();
            const int queues = script.Take<std::uint8_t>() % 9;
            for (int q = 0; q < queues; ++q)
            {
                int32 index = 0;
                const Vst::ParamID id = TakeParamId(script);
                Vst::IParamValueQueue* queue = changes->addParameterData(id, index);
                const int points = script.Take<std::uint8_t>() % 6;
                for (int p = 0; p < points; ++p)
                {
                    const auto offset = script.Take<std::int32_t>();
                    const double value = TakeValue(script);
                    if (queue != nullptr)
                        queue->addPoint(offset, value, index);
                }
            }
            if (sampleSize == Vst::kSample64)
                RunBlock<double>(*plug, script, frames, shape, changes.get(), sampleSize);
            else
                RunBlock<float>(*plug, script, frames, shape, changes.get(), sampleSize);
            break;
        }
        case 2:
        {
            const Vst::ParamID id = TakeParamId(script);
            plug->setParamNormalized(id, TakeValue(script));
            break;
        }
        default:
        {
            const auto stream = vst3host::MakeHostObject<vst3host::HostStream>();
            // The chunk and the bypass flag, then the ceiling's record while it is not at its
            // defaults.
            if (plug->getState(stream.get()) != kResultOk || stream->Bytes().size() < 44)
                std::abort();
            break;
        }
        }
        CheckParameters(*plug);
    }

    plug->setActive(false);
    plug->terminate();
    plug->release();
    return 0;
}
