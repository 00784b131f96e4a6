#pragma once
#include "FUnknown.h"
#include "IEvents.h"
#include "IParameterChanges.h"
#include "ProcessContext.h"
#include "SpeakerArrangement.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
enum SymbolicSampleSizes
{
    kSample32 = 0, // AudioBusBuffers::channelBuffers32 (float)
    kSample64      // AudioBusBuffers::channelBuffers64 (double)
};

enum ProcessModes
{
    kRealtime = 0,
    kPrefetch,
    kOffline
};

// getTailSamples results besides a sample count.
constexpr uint32 kNoTail = 0;
constexpr uint32 kInfiniteTail = 0xFFFFFFFF;

struct ProcessSetup
{
    int32 processMode;        // ProcessModes
    int32 symbolicSampleSize; // SymbolicSampleSizes
    int32 maxSamplesPerBlock;
    SampleRate sampleRate;
};

// The channels of one audio bus for one block. The host supplies one for every audio bus, active
// or not; channel pointers of inactive buses may be null, and inputs and outputs may share memory.
struct AudioBusBuffers
{
    int32 numChannels;
    uint64 silenceFlags; // bit n set: channel n is all zeros
    union
    {
        Sample32** channelBuffers32; // numChannels channel pointers
        Sample64** channelBuffers64;
    };
};

// One block. Every pointer may be null; numSamples 0 with no buses only delivers parameter
// changes. `inputs` and `outputs` are indexed like the audio buses of getBusInfo.
struct ProcessData
{
    int32 processMode;
    int32 symbolicSampleSize;
    int32 numSamples;
    int32 numInputs;  // audio input buses
    int32 numOutputs; // audio output buses
    AudioBusBuffers* inputs;
    AudioBusBuffers* outputs;
    IParameterChanges* inputParameterChanges;
    IParameterChanges* outputParameterChanges;
    IEventList* inputEvents;
    IEventList* outputEvents;
    ProcessContext* processContext;
};

static_assert(sizeof(ProcessSetup) == 24 && alignof(ProcessSetup) == 8 &&
                  offsetof(ProcessSetup, sampleRate) == 16,
              "ProcessSetup layout");
static_assert(sizeof(AudioBusBuffers) == 24 && alignof(AudioBusBuffers) == 8 &&
                  offsetof(AudioBusBuffers, silenceFlags) == 8 &&
                  offsetof(AudioBusBuffers, channelBuffers32) == 16,
              "AudioBusBuffers layout");
static_assert(sizeof(ProcessData) == 80 && alignof(ProcessData) == 8 &&
                  offsetof(ProcessData, inputs) == 24 &&
                  offsetof(ProcessData, processContext) == 72,
              "ProcessData layout");

// The audio side of a component, queried from it (its vtable starts after FUnknown's).
class IAudioProcessor : public FUnknown
{
public:
    // [main thread, inactive] `inputs` and `outputs` hold one arrangement per audio bus.
    // kResultTrue accepts; kResultFalse refuses (the host then reads getBusArrangement).
    virtual tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                  SpeakerArrangement* outputs, int32 numOuts) = 0;
    virtual tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index,
                                                 SpeakerArrangement& arr) = 0;
    virtual tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) = 0;
    virtual uint32 PLUGIN_API getLatencySamples() = 0;
    // [main thread, inactive]
    virtual tresult PLUGIN_API setupProcessing(ProcessSetup& setup) = 0;
    // [audio or main thread] Brackets process calls.
    virtual tresult PLUGIN_API setProcessing(TBool state) = 0;
    // [audio thread] Everything `data` points at is borrowed for the call.
    virtual tresult PLUGIN_API process(ProcessData& data) = 0;
    virtual uint32 PLUGIN_API getTailSamples() = 0;

    static constexpr Uid iid = makeUid(0x42043F99, 0xB7DA453C, 0xA569E79D, 0x9AAEC33D);
};
} // namespace Vst
} // namespace Steinberg
