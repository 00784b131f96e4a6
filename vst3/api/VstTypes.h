#pragma once
#include "BaseTypes.h"

namespace Steinberg
{
namespace Vst
{
using TChar = char16;
using String128 = TChar[128]; // UTF-16, zero-terminated: at most 127 units of text
using CString = const char8*;

using MediaType = int32;    // MediaTypes
using BusDirection = int32; // BusDirections
using BusType = int32;      // BusTypes
using IoMode = int32;       // IoModes
using UnitID = int32;
using ProgramListID = int32;
using KnobMode = int32; // KnobModes

using ParamID = uint32;    // plug-in-chosen parameter tag
using ParamValue = double; // normalised value, 0 to 1
using CtrlNumber = int16;  // MIDI controller number
using TQuarterNotes = double;
using TSamples = int64;
using Sample32 = float;
using Sample64 = double;
using SampleRate = double;
using ColorSpec = uint32; // ARGB
using NoteExpressionTypeID = uint32;
using NoteExpressionValue = double;
using Speaker = uint64;            // one speaker bit
using SpeakerArrangement = uint64; // set of speaker bits; channel n = n-th set bit from bit 0

constexpr UnitID kRootUnitId = 0;
constexpr UnitID kNoParentUnitId = -1;
constexpr ProgramListID kNoProgramListId = -1;
constexpr int32 kAllProgramInvalid = -1;
constexpr ParamID kNoParamId = 0xFFFFFFFF;

// Class categories (PClassInfo::category).
constexpr const char8* kVstAudioEffectClass = "Audio Module Class";
constexpr const char8* kVstComponentControllerClass = "Component Controller Class";

// Sub-category texts (PClassInfo2::subCategories), joined by '|'.
namespace PlugType
{
constexpr const char8* kFx = "Fx";
constexpr const char8* kFxDynamics = "Fx|Dynamics";
constexpr const char8* kInstrument = "Instrument";
constexpr const char8* kMono = "Mono";
constexpr const char8* kStereo = "Stereo";
} // namespace PlugType
} // namespace Vst
} // namespace Steinberg
