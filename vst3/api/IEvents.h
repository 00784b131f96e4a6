/*
 * Defines the note, expression, text and controller events that accompany an audio block, and the
 * list interface that carries them. An Event joins a common header to a union of payloads, and its
 * type field selects the one member to read. A reader walks an IEventList by index, below
 * getEventCount(), and getEvent fills an Event the reader supplies. The asserts pin the binary
 * layout, so a field cannot be resized or moved without regard to the other side.
 */
#pragma once
#include "FUnknown.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
struct NoteOnEvent
{
    int16 channel;
    int16 pitch;    // 0 to 127
    float tuning;   // cents
    float velocity; // 0 to 1
    int32 length;   // samples, optional
    int32 noteId;   // -1 if none
};

// The field order differs from NoteOnEvent: tuning sits at byte 12 here but at byte 4 there, so
// neither payload can be read through the other.
struct NoteOffEvent
{
    int16 channel;
    int16 pitch;
    float velocity;
    int32 noteId;
    float tuning;
};

struct DataEvent
{
    enum DataTypes
    {
        kMidiSysEx = 0
    };

    uint32 size; // bytes
    uint32 type; // DataTypes
    // Copying an Event copies this pointer, not the bytes it points at.
    const uint8* bytes;
};

struct PolyPressureEvent
{
    int16 channel;
    int16 pitch;
    float pressure;
    int32 noteId;
};

struct NoteExpressionValueEvent
{
    NoteExpressionTypeID typeId;
    int32 noteId;
    NoteExpressionValue value;
};

struct NoteExpressionTextEvent
{
    NoteExpressionTypeID typeId;
    int32 noteId;
    uint32 textLen;
    const TChar* text;
};

struct ChordEvent
{
    int16 root;
    int16 bassNote;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

struct ScaleEvent
{
    int16 root;
    int16 mask;
    uint16 textLen;
    const TChar* text;
};

struct LegacyMIDICCOutEvent
{
    uint8 controlNumber;
    int8 channel;
    int8 value;
    int8 value2;
};

// One event of a block; `type` says which payload member is valid.
struct Event
{
    enum EventFlags
    {
        kIsLive = 1 << 0,
        kUserReserved1 = 1 << 14,
        kUserReserved2 = 1 << 15
    };
    enum EventTypes
    {
        kNoteOnEvent = 0,
        kNoteOffEvent = 1,
        kDataEvent = 2,
        kPolyPressureEvent = 3,
        kNoteExpressionValueEvent = 4,
        kNoteExpressionTextEvent = 5,
        kChordEvent = 6,
        kScaleEvent = 7,
        // The largest value the uint16 type field can hold.
        kLegacyMIDICCOutEvent = 65535
    };

    int32 busIndex;
    int32 sampleOffset; // within the block
    TQuarterNotes ppqPosition;
    uint16 flags; // EventFlags
    uint16 type;  // EventTypes
    union
    {
        NoteOnEvent noteOn;
        NoteOffEvent noteOff;
        DataEvent data;
        PolyPressureEvent polyPressure;
        NoteExpressionValueEvent noteExpressionValue;
        NoteExpressionTextEvent noteExpressionText;
        ChordEvent chord;
        ScaleEvent scale;
        LegacyMIDICCOutEvent midiCCOut;
    };
};

static_assert(sizeof(NoteOnEvent) == 20 && sizeof(NoteOffEvent) == 16, "note event layout");
// DataEvent is 4 + 4 + 8 bytes, so this holds only with 8-byte pointers.
static_assert(sizeof(DataEvent) == 16 && sizeof(PolyPressureEvent) == 12, "event payload layout");
static_assert(sizeof(NoteExpressionValueEvent) == 16 && sizeof(NoteExpressionTextEvent) == 24,
              "note expression layout");
static_assert(sizeof(ChordEvent) == 16 && sizeof(ScaleEvent) == 16 &&
                  sizeof(LegacyMIDICCOutEvent) == 4,
              "event payload layout");
// The header fields end at byte 20, and the union's 8-byte alignment moves it to 24. Its largest
// member, the 24-byte NoteExpressionTextEvent, brings the total to 48.
static_assert(sizeof(Event) == 48 && alignof(Event) == 8 && offsetof(Event, noteOn) == 24,
              "Event layout");

// The events of one block, owned by the host.
class IEventList : public FUnknown
{
public:
    virtual int32 PLUGIN_API getEventCount() = 0;
    // Copies event `index` into `e`.
    virtual tresult PLUGIN_API getEvent(int32 index, Event& e) = 0;
    virtual tresult PLUGIN_API addEvent(Event& e) = 0;

    static constexpr Uid iid = makeUid(0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44);
};
} // namespace Vst
} // namespace Steinberg
