// Flag, enumeration and text values that travel across the binary interface, against the
// published ones. Hosts compare these numbers and texts, so a wrong one is never a build error
// elsewhere; it is one here.
#include "vst3/api/IAudioProcessor.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IEditController.h"
#include "vst3/api/IEvents.h"
#include "vst3/api/IPlugView.h"
#include "vst3/api/IPluginFactory.h"
#include "vst3/api/ProcessContext.h"
#include "vst3/api/SpeakerArrangement.h"

#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Single bits that can be OR-ed, for example 0x11 for discardable and Unicode. The listed values
// jump from 2 to 8, so they cannot be rebuilt by simply counting shifts.
static_assert(PFactoryInfo::kNoFlags == 0 && PFactoryInfo::kClassesDiscardable == 1 &&
                  PFactoryInfo::kLicenseCheck == 2 && PFactoryInfo::kComponentNonDiscardable == 8 &&
                  PFactoryInfo::kUnicode == 0x10,
              "factory flags");
// Plug-in and host must agree on these lengths, since a different one would move whatever follows
// the field in the structure. A zero-terminated text in a field of 64 has room for 63 units.
static_assert(PFactoryInfo::kNameSize == 64 && PFactoryInfo::kURLSize == 256 &&
                  PFactoryInfo::kEmailSize == 128 && PClassInfo::kCategorySize == 32 &&
                  PClassInfo::kNameSize == 64 && PClassInfo2::kSubCategoriesSize == 128 &&
                  PClassInfo2::kVendorSize == 64 && PClassInfo2::kVersionSize == 64,
              "text field sizes");
// 0x7FFFFFFF is the largest int32. The class flags are separate bits, so a class with both has 3.
static_assert(PClassInfo::kManyInstances == 0x7FFFFFFF && kDistributable == 1 &&
                  kSimpleModeSupported == 2,
              "cardinality and class flags");

// kAudio, kInput and kMain are all 0, so a zeroed BusInfo reads as a main audio input.
// kNumMediaTypes is a count, one more than the last type.
static_assert(kAudio == 0 && kEvent == 1 && kNumMediaTypes == 2 && kInput == 0 && kOutput == 1 &&
                  kMain == 0 && kAux == 1,
              "media types, directions, bus types");
// Bus flags are bits and may be combined; the I/O modes are plain numbers, one at a time.
static_assert(BusInfo::kDefaultActive == 1 && BusInfo::kIsControlVoltage == 2 && kSimple == 0 &&
                  kAdvanced == 1 && kOfflineProcessing == 2,
              "bus flags and I/O modes");

// kInfiniteTail has all 32 bits set and needs an unsigned type: held in an int32 it would read as
// -1.
static_assert(kSample32 == 0 && kSample64 == 1 && kRealtime == 0 && kPrefetch == 1 &&
                  kOffline == 2 && kNoTail == 0 && kInfiniteTail == 0xFFFFFFFFu,
              "sample sizes, process modes, tails");
// Bits again, with a gap between 0x10 and 0x8000. An automatable list parameter has 1 | 8 = 9.
static_assert(ParameterInfo::kNoFlags == 0 && ParameterInfo::kCanAutomate == 1 &&
                  ParameterInfo::kIsReadOnly == 2 && ParameterInfo::kIsWrapAround == 4 &&
                  ParameterInfo::kIsList == 8 && ParameterInfo::kIsHidden == 0x10 &&
                  ParameterInfo::kIsProgramChange == 0x8000 && ParameterInfo::kIsBypass == 0x10000,
              "parameter flags");
// Consecutive numbers and not bits, so a mode is compared with == and never masked.
static_assert(kCircularMode == 0 && kRelativCircularMode == 1 && kLinearMode == 2, "knob modes");
// Ten consecutive bits, 0 to 9, so that one restart request can name several changes: new
// parameter values and a new latency give 4 | 8 = 0xC.
static_assert(kReloadComponent == 1 && kIoChanged == 2 && kParamValuesChanged == 4 &&
                  kLatencyChanged == 8 && kParamTitlesChanged == 0x10 &&
                  kMidiCCAssignmentChanged == 0x20 && kNoteExpressionChanged == 0x40 &&
                  kIoTitlesChanged == 0x80 && kPrefetchableSupportChanged == 0x100 &&
                  kRoutingInfoChanged == 0x200,
              "restart flags");

// Transport states and "this field is valid" marks share one word: playing with a valid tempo is
// 0x402. The listed bits have gaps, among them 0x10000 between kClockValid and kContTimeValid.
static_assert(ProcessContext::kPlaying == 2 && ProcessContext::kCycleActive == 4 &&
                  ProcessContext::kRecording == 8 && ProcessContext::kSystemTimeValid == 0x100 &&
                  ProcessContext::kProjectTimeMusicValid == 0x200 &&
                  ProcessContext::kTempoValid == 0x400 &&
                  ProcessContext::kBarPositionValid == 0x800 &&
                  ProcessContext::kCycleValid == 0x1000 &&
                  ProcessContext::kTimeSigValid == 0x2000 &&
                  ProcessContext::kSmpteValid == 0x4000 && ProcessContext::kClockValid == 0x8000 &&
                  ProcessContext::kContTimeValid == 0x20000 &&
                  ProcessContext::kChordValid == 0x40000,
              "process context state flags");
// The two chord masks split 16 bits without overlap: the low twelve, one per semitone of an
// octave, and the upper four.
static_assert(FrameRate::kPullDownRate == 1 && FrameRate::kDropRate == 2 &&
                  Chord::kChordMask == 0xFFF && Chord::kReservedMask == 0xF000,
              "frame rate and chord masks");

// Flags and types are separate sets of numbers, so the same value may appear in both: kIsLive and
// kNoteOffEvent are each 1. The types count up from 0 to 7, except the legacy MIDI controller
// event, which sits at the top of the 16-bit range.
static_assert(Event::kIsLive == 1 && Event::kUserReserved1 == 0x4000 &&
                  Event::kUserReserved2 == 0x8000 && Event::kNoteOnEvent == 0 &&
                  Event::kNoteOffEvent == 1 && Event::kDataEvent == 2 &&
                  Event::kPolyPressureEvent == 3 && Event::kNoteExpressionValueEvent == 4 &&
                  Event::kNoteExpressionTextEvent == 5 && Event::kChordEvent == 6 &&
                  Event::kScaleEvent == 7 && Event::kLegacyMIDICCOutEvent == 0xFFFF &&
                  DataEvent::kMidiSysEx == 0,
              "event flags and types");
// 0 is a real unit, the root, so "none" has to be -1. Parameter IDs are unsigned, and their "none"
// is the same 32-bit pattern, 0xFFFFFFFF.
static_assert(kRootUnitId == 0 && kNoParentUnitId == -1 && kNoProgramListId == -1 &&
                  kAllProgramInvalid == -1 && kNoParamId == 0xFFFFFFFFu,
              "unit, program list and parameter IDs");
// The same order as SEEK_SET, SEEK_CUR and SEEK_END in C.
static_assert(IBStream::kIBSeekSet == 0 && IBStream::kIBSeekCur == 1 && IBStream::kIBSeekEnd == 2,
              "seek modes");
// The group flags contain other flags: 0xA is 8 | kIsDisabled and 0x11 is 0x10 | kIsSeparator.
// Test them with (flags & mask) == mask, because a merely disabled item gives 2 & 0xA = 2, which
// is not zero.
static_assert(IContextMenuItem::kIsSeparator == 1 && IContextMenuItem::kIsDisabled == 2 &&
                  IContextMenuItem::kIsChecked == 4 && IContextMenuItem::kIsGroupStart == 0xA &&
                  IContextMenuItem::kIsGroupEnd == 0x11,
              "menu item flags");
// One bit per key, so Shift with Control is 1 | 8 = 9.
static_assert(kShiftKey == 1 && kAlternateKey == 2 && kCommandKey == 4 && kControlKey == 8,
              "key modifiers");
// Samples spread over the key list. Where the codes simply count up, a key added or dropped in the
// middle shifts the later ones and fails at the next sample.
static_assert(KEY_BACK == 1 && KEY_HELP == 23 && KEY_NUMPAD9 == 33 && KEY_DIVIDE == 39 &&
                  KEY_F12 == 51 && KEY_NUMLOCK == 52 && KEY_CONTEXTMENU == 58 &&
                  KEY_VOLUME_DOWN == 64 && VKEY_FIRST_ASCII == 128,
              "virtual key codes");

// Speaker bits: bit n for the n-th speaker of the published list; mono is M, bit 19.
static_assert(kSpeakerL == 1 && kSpeakerLfe == 8 && kSpeakerRc == 0x80 && kSpeakerS == 0x100 &&
                  kSpeakerCs == kSpeakerS && kSpeakerTrr == 0x20000 && kSpeakerLfe2 == 0x40000 &&
                  kSpeakerM == 0x80000 && kSpeakerACN0 == 0x100000 && kSpeakerACN3 == 0x800000 &&
                  kSpeakerTsl == 0x1000000 && kSpeakerPl == 0x80000000ull &&
                  kSpeakerPr == 0x100000000ull && kSpeakerBrr == 0x2000000000ull,
              "speaker bits");
// Written as numbers and not as ORs of speaker names, so that a wrong bit or a wrong member shows:
// k60Cine is k50 with Cs, 0x37 | 0x100 = 0x137. Mono, 3.0 music, 5.1, 7.1 music and first-order
// ambisonics are asserted next to their definitions in SpeakerArrangement.h.
static_assert(SpeakerArr::kEmpty == 0 && SpeakerArr::kStereo == 0x3 &&
                  SpeakerArr::kStereoSurround == 0x30 && SpeakerArr::kStereoCenter == 0xC0 &&
                  SpeakerArr::kStereoSide == 0x600 && SpeakerArr::kStereoCLfe == 0xC &&
                  SpeakerArr::k30Cine == 0x7 && SpeakerArr::k31Cine == 0xF &&
                  SpeakerArr::k31Music == 0x10B && SpeakerArr::k40Cine == 0x107 &&
                  SpeakerArr::k40Music == 0x33 && SpeakerArr::k41Cine == 0x10F &&
                  SpeakerArr::k41Music == 0x3B && SpeakerArr::k50 == 0x37 &&
                  SpeakerArr::k60Cine == 0x137 && SpeakerArr::k60Music == 0x633 &&
                  SpeakerArr::k61Cine == 0x13F && SpeakerArr::k61Music == 0x63B &&
                  SpeakerArr::k70Cine == 0xF7 && SpeakerArr::k70Music == 0x637 &&
                  SpeakerArr::k71Cine == 0xFF,
              "arrangements");

// The texts are compared at run time, unlike the numbers above. Case counts as well: the view type
// is "editor" in lower case, the window type "HWND" in capitals.
TEST(Constant, TextsHostsCompare)
{
    struct Case
    {
        const char* actual;
        const char* expected;
    };
    const Case cases[] = {
        {kVstAudioEffectClass, "Audio Module Class"},
        {kVstComponentControllerClass, "Component Controller Class"},
        {PlugType::kFx, "Fx"},
        {PlugType::kFxDynamics, "Fx|Dynamics"},
        {PlugType::kInstrument, "Instrument"},
        {PlugType::kMono, "Mono"},
        {PlugType::kStereo, "Stereo"},
        {ViewType::kEditor, "editor"},
        {kPlatformTypeHWND, "HWND"},
        {kPlatformTypeNSView, "NSView"},
        {kPlatformTypeHIView, "HIView"},
        {kPlatformTypeUIView, "UIView"},
        {kPlatformTypeX11EmbedWindowID, "X11EmbedWindowID"},
    };
    // EXPECT_STREQ compares the characters, where EXPECT_EQ on two char pointers would compare
    // addresses. A mismatch does not stop the loop, so one run reports all wrong texts.
    for (const Case& c : cases)
        EXPECT_STREQ(c.actual, c.expected);
}
} // namespace
