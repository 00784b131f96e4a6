// Field offsets and sizes of every struct that crosses the binary interface. The values are the
// published 64-bit ones, identical on Windows x64 and Linux x86_64; a wrong field type or order
// stops the build on either target.
#include "vst3/api/IAudioProcessor.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IEditController.h"
#include "vst3/api/IEvents.h"
#include "vst3/api/IPlugView.h"
#include "vst3/api/IPluginFactory.h"
#include "vst3/api/IRunLoop.h"
#include "vst3/api/IUnitInfo.h"
#include "vst3/api/ProcessContext.h"

#include <cstddef>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Runs entirely in the compiler. The # operator turns both arguments into text, so a failure names
// the field, for example "PFactoryInfo::url offset". The field must be spelled exactly as in its
// struct.
#define CHECK_FIELD(Struct, field, offset)                                                         \
    static_assert(offsetof(Struct, field) == (offset), #Struct "::" #field " offset")
// Alignment is tested along with size because it decides the trailing padding and where the struct
// may sit inside another one.
#define CHECK_SIZE(Struct, size, align)                                                            \
    static_assert(sizeof(Struct) == (size) && alignof(Struct) == (align), #Struct " size")

// Each offset is the previous offset plus that field's size: 64 bytes of vendor, 256 of url and
// 128 of email put flags at 448, and four more bytes end the struct at 452.
CHECK_FIELD(PFactoryInfo, vendor, 0);
CHECK_FIELD(PFactoryInfo, url, 64);
CHECK_FIELD(PFactoryInfo, email, 320);
CHECK_FIELD(PFactoryInfo, flags, 448);
CHECK_SIZE(PFactoryInfo, 452, 4);

CHECK_FIELD(PClassInfo, cid, 0);
CHECK_FIELD(PClassInfo, cardinality, 16);
CHECK_FIELD(PClassInfo, category, 20);
CHECK_FIELD(PClassInfo, name, 52);
CHECK_SIZE(PClassInfo, 116, 4);

// The first four fields sit exactly where PClassInfo has them, and the added ones begin at 116,
// the size of that struct.
CHECK_FIELD(PClassInfo2, cid, 0);
CHECK_FIELD(PClassInfo2, cardinality, 16);
CHECK_FIELD(PClassInfo2, category, 20);
CHECK_FIELD(PClassInfo2, name, 52);
CHECK_FIELD(PClassInfo2, classFlags, 116);
CHECK_FIELD(PClassInfo2, subCategories, 120);
CHECK_FIELD(PClassInfo2, vendor, 248);
CHECK_FIELD(PClassInfo2, version, 312);
CHECK_FIELD(PClassInfo2, sdkVersion, 376);
CHECK_SIZE(PClassInfo2, 440, 4);

CHECK_FIELD(PClassInfoW, cid, 0);
CHECK_FIELD(PClassInfoW, cardinality, 16);
CHECK_FIELD(PClassInfoW, category, 20);
// Only some texts become UTF-16 here. The name takes 64 × 2 = 128 bytes, moving classFlags from
// 116 to 180, while category and subCategories keep their byte sizes of 32 and 128.
CHECK_FIELD(PClassInfoW, name, 52);
CHECK_FIELD(PClassInfoW, classFlags, 180);
CHECK_FIELD(PClassInfoW, subCategories, 184);
CHECK_FIELD(PClassInfoW, vendor, 312);
CHECK_FIELD(PClassInfoW, version, 440);
CHECK_FIELD(PClassInfoW, sdkVersion, 568);
CHECK_SIZE(PClassInfoW, 696, 4);

CHECK_FIELD(BusInfo, mediaType, 0);
CHECK_FIELD(BusInfo, direction, 4);
CHECK_FIELD(BusInfo, channelCount, 8);
CHECK_FIELD(BusInfo, name, 12);
// A String128 name takes 128 × 2 = 256 bytes, so the next field lands at 12 + 256 = 268.
CHECK_FIELD(BusInfo, busType, 268);
CHECK_FIELD(BusInfo, flags, 272);
CHECK_SIZE(BusInfo, 276, 4);

CHECK_FIELD(RoutingInfo, mediaType, 0);
CHECK_FIELD(RoutingInfo, busIndex, 4);
CHECK_FIELD(RoutingInfo, channel, 8);
CHECK_SIZE(RoutingInfo, 12, 4);

CHECK_FIELD(ProcessSetup, processMode, 0);
CHECK_FIELD(ProcessSetup, symbolicSampleSize, 4);
CHECK_FIELD(ProcessSetup, maxSamplesPerBlock, 8);
// Three four-byte fields end at 12, and four bytes of padding follow so that the double starts on
// a multiple of 8.
CHECK_FIELD(ProcessSetup, sampleRate, 16);
CHECK_SIZE(ProcessSetup, 24, 8);

CHECK_FIELD(AudioBusBuffers, numChannels, 0);
CHECK_FIELD(AudioBusBuffers, silenceFlags, 8);
// Both channel pointers have offset 16 because they share storage; symbolicSampleSize in the
// process data tells which one applies.
CHECK_FIELD(AudioBusBuffers, channelBuffers32, 16);
CHECK_FIELD(AudioBusBuffers, channelBuffers64, 16);
CHECK_SIZE(AudioBusBuffers, 24, 8);

CHECK_FIELD(ProcessData, processMode, 0);
CHECK_FIELD(ProcessData, symbolicSampleSize, 4);
CHECK_FIELD(ProcessData, numSamples, 8);
CHECK_FIELD(ProcessData, numInputs, 12);
CHECK_FIELD(ProcessData, numOutputs, 16);
// Five four-byte fields end at 20, so four bytes of padding come before the first pointer. From
// here on each eight-byte pointer follows the last without a gap, up to 72 + 8 = 80.
CHECK_FIELD(ProcessData, inputs, 24);
CHECK_FIELD(ProcessData, outputs, 32);
CHECK_FIELD(ProcessData, inputParameterChanges, 40);
CHECK_FIELD(ProcessData, outputParameterChanges, 48);
CHECK_FIELD(ProcessData, inputEvents, 56);
CHECK_FIELD(ProcessData, outputEvents, 64);
CHECK_FIELD(ProcessData, processContext, 72);
CHECK_SIZE(ProcessData, 80, 8);

CHECK_FIELD(FrameRate, framesPerSecond, 0);
CHECK_FIELD(FrameRate, flags, 4);
CHECK_SIZE(FrameRate, 8, 4);

CHECK_FIELD(Chord, keyNote, 0);
CHECK_FIELD(Chord, rootNote, 1);
CHECK_FIELD(Chord, chordMask, 2);
CHECK_SIZE(Chord, 4, 2);

CHECK_FIELD(ProcessContext, state, 0);
// The state is four bytes wide, and padding carries the double to offset 8.
CHECK_FIELD(ProcessContext, sampleRate, 8);
CHECK_FIELD(ProcessContext, projectTimeSamples, 16);
CHECK_FIELD(ProcessContext, systemTime, 24);
CHECK_FIELD(ProcessContext, continousTimeSamples, 32);
CHECK_FIELD(ProcessContext, projectTimeMusic, 40);
CHECK_FIELD(ProcessContext, barPositionMusic, 48);
CHECK_FIELD(ProcessContext, cycleStartMusic, 56);
CHECK_FIELD(ProcessContext, cycleEndMusic, 64);
CHECK_FIELD(ProcessContext, tempo, 72);
CHECK_FIELD(ProcessContext, timeSigNumerator, 80);
CHECK_FIELD(ProcessContext, timeSigDenominator, 84);
CHECK_FIELD(ProcessContext, chord, 88);
CHECK_FIELD(ProcessContext, smpteOffsetSubframes, 92);
CHECK_FIELD(ProcessContext, frameRate, 96);
// This last four-byte field ends at 108; the size is rounded up to 112 to keep the alignment of 8.
CHECK_FIELD(ProcessContext, samplesToNextClock, 104);
CHECK_SIZE(ProcessContext, 112, 8);

CHECK_FIELD(NoteOnEvent, channel, 0);
CHECK_FIELD(NoteOnEvent, pitch, 2);
// Tuning comes straight after pitch here but last in NoteOffEvent. The swapped fields are all four
// bytes wide, so a mix-up would leave the size unchanged and only the offsets reveal it.
CHECK_FIELD(NoteOnEvent, tuning, 4);
CHECK_FIELD(NoteOnEvent, velocity, 8);
CHECK_FIELD(NoteOnEvent, length, 12);
CHECK_FIELD(NoteOnEvent, noteId, 16);
CHECK_SIZE(NoteOnEvent, 20, 4);

CHECK_FIELD(NoteOffEvent, channel, 0);
CHECK_FIELD(NoteOffEvent, pitch, 2);
CHECK_FIELD(NoteOffEvent, velocity, 4);
CHECK_FIELD(NoteOffEvent, noteId, 8);
CHECK_FIELD(NoteOffEvent, tuning, 12);
CHECK_SIZE(NoteOffEvent, 16, 4);

CHECK_FIELD(DataEvent, size, 0);
CHECK_FIELD(DataEvent, type, 4);
CHECK_FIELD(DataEvent, bytes, 8);
CHECK_SIZE(DataEvent, 16, 8);

CHECK_FIELD(PolyPressureEvent, channel, 0);
CHECK_FIELD(PolyPressureEvent, pitch, 2);
CHECK_FIELD(PolyPressureEvent, pressure, 4);
CHECK_FIELD(PolyPressureEvent, noteId, 8);
CHECK_SIZE(PolyPressureEvent, 12, 4);

CHECK_FIELD(NoteExpressionValueEvent, typeId, 0);
CHECK_FIELD(NoteExpressionValueEvent, noteId, 4);
CHECK_FIELD(NoteExpressionValueEvent, value, 8);
CHECK_SIZE(NoteExpressionValueEvent, 16, 8);

CHECK_FIELD(NoteExpressionTextEvent, typeId, 0);
CHECK_FIELD(NoteExpressionTextEvent, noteId, 4);
CHECK_FIELD(NoteExpressionTextEvent, textLen, 8);
// The length ends at 12, and the pointer waits for the next multiple of 8.
CHECK_FIELD(NoteExpressionTextEvent, text, 16);
CHECK_SIZE(NoteExpressionTextEvent, 24, 8);

// Four two-byte fields fill the eight bytes before the text pointer. ScaleEvent has only three, so
// it gets two bytes of padding and ends up the same size.
CHECK_FIELD(ChordEvent, root, 0);
CHECK_FIELD(ChordEvent, bassNote, 2);
CHECK_FIELD(ChordEvent, mask, 4);
CHECK_FIELD(ChordEvent, textLen, 6);
CHECK_FIELD(ChordEvent, text, 8);
CHECK_SIZE(ChordEvent, 16, 8);

CHECK_FIELD(ScaleEvent, root, 0);
CHECK_FIELD(ScaleEvent, mask, 2);
CHECK_FIELD(ScaleEvent, textLen, 4);
CHECK_FIELD(ScaleEvent, text, 8);
CHECK_SIZE(ScaleEvent, 16, 8);

// Made of single bytes only, hence the alignment of 1 and no padding.
CHECK_FIELD(LegacyMIDICCOutEvent, controlNumber, 0);
CHECK_FIELD(LegacyMIDICCOutEvent, channel, 1);
CHECK_FIELD(LegacyMIDICCOutEvent, value, 2);
CHECK_FIELD(LegacyMIDICCOutEvent, value2, 3);
CHECK_SIZE(LegacyMIDICCOutEvent, 4, 1);

CHECK_FIELD(Event, busIndex, 0);
CHECK_FIELD(Event, sampleOffset, 4);
CHECK_FIELD(Event, ppqPosition, 8);
CHECK_FIELD(Event, flags, 16);
CHECK_FIELD(Event, type, 18);
// The event payloads share one union, sampled here through three members. It starts at 24 and not
// at 20 because some members hold pointers or doubles. The largest payload checked above,
// NoteExpressionTextEvent, is 24 bytes, giving 24 + 24 = 48.
CHECK_FIELD(Event, noteOn, 24);
CHECK_FIELD(Event, noteExpressionText, 24);
CHECK_FIELD(Event, midiCCOut, 24);
CHECK_SIZE(Event, 48, 8);

CHECK_FIELD(ParameterInfo, id, 0);
CHECK_FIELD(ParameterInfo, title, 4);
CHECK_FIELD(ParameterInfo, shortTitle, 260);
CHECK_FIELD(ParameterInfo, units, 516);
CHECK_FIELD(ParameterInfo, stepCount, 772);
// Three 256-byte texts and two four-byte fields add up to 776, already a multiple of 8, so the
// double needs no padding.
CHECK_FIELD(ParameterInfo, defaultNormalizedValue, 776);
CHECK_FIELD(ParameterInfo, unitId, 784);
CHECK_FIELD(ParameterInfo, flags, 788);
CHECK_SIZE(ParameterInfo, 792, 8);

CHECK_FIELD(UnitInfo, id, 0);
CHECK_FIELD(UnitInfo, parentUnitId, 4);
CHECK_FIELD(UnitInfo, name, 8);
CHECK_FIELD(UnitInfo, programListId, 264);
CHECK_SIZE(UnitInfo, 268, 4);

CHECK_FIELD(ProgramListInfo, id, 0);
CHECK_FIELD(ProgramListInfo, name, 4);
CHECK_FIELD(ProgramListInfo, programCount, 260);
CHECK_SIZE(ProgramListInfo, 264, 4);

CHECK_FIELD(ViewRect, left, 0);
CHECK_FIELD(ViewRect, top, 4);
CHECK_FIELD(ViewRect, right, 8);
CHECK_FIELD(ViewRect, bottom, 12);
CHECK_SIZE(ViewRect, 16, 4);

CHECK_FIELD(IContextMenuItem, name, 0);
CHECK_FIELD(IContextMenuItem, tag, 256);
CHECK_FIELD(IContextMenuItem, flags, 260);
CHECK_SIZE(IContextMenuItem, 264, 4);

// Scalar widths the structs and method signatures rely on.
static_assert(sizeof(TBool) == 1 && sizeof(char16) == 2 && sizeof(String128) == 256, "text types");
// Uid adds nothing to the raw 16 bytes, so either form can be copied into the other with memcpy.
static_assert(sizeof(TUID) == 16 && sizeof(Uid) == 16, "ID types");
// ParamID and ParamValue are passed directly in interface calls, where another width would break
// the call without changing any struct above.
static_assert(sizeof(ParamID) == 4 && sizeof(ParamValue) == 8 && sizeof(SpeakerArrangement) == 8,
              "parameter and speaker types");
static_assert(sizeof(Linux::FileDescriptor) == 4 && sizeof(Linux::TimerInterval) == 8,
              "run-loop types");
} // namespace
