#pragma once
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <memory>
#include <string>
#include <vector>

// Loading the built module (ZARVO_MODULE_BUNDLE, relative to the test program's folder) and
// driving its effect through the test host.

// A path relative to the folder of the running test program.
std::string BesideProgram(const std::string& relative);

// The module, loaded through its bundle folder; null, with a failure recorded, when it can't be.
std::shared_ptr<vst3host::Vst3Module> LoadModule();

// A created and initialised effect, or null with a failure recorded. With maxBlock > 0 it is also
// set up at 44100 Hz with that block size and sample size (buses activated, processing on).
std::unique_ptr<vst3host::Vst3Plugin>
MakeEffect(const std::shared_ptr<vst3host::Vst3Module>& module, Steinberg::int32 maxBlock = 0,
           Steinberg::int32 sampleSize = 1);

// Sets the effect up for 32-frame 64-bit blocks at 48 kHz with Threshold at −12 dB and Attack at
// 0 ms (applied by one block of silence), then plays `seconds` of a 0 dBFS 1 kHz sine through
// it: about 12 dB of limiting. False, with a failure recorded, when set-up or a block fails.
bool PrepareLoudSine(vst3host::Vst3Plugin& plugin);
bool PlayLoudSine(vst3host::Vst3Plugin& plugin, double seconds);

// A test signal: a quiet sine with a loud burst in the middle, so the limiter both rests and works.
std::vector<double> TestSignal(std::size_t frames);

// The host IDs of the five plug-in parameters and of the two the binding adds.
enum : Steinberg::Vst::ParamID
{
    kAttackId = 0,
    kReleaseId = 1,
    kThresholdId = 2,
    kSoftnessId = 3,
    kMakeupId = 4,
    kBypass = 0x62706173, // 'bpas'
    kPreset = 0x70727374, // 'prst'
};
