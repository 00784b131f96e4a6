/*
 * Lays out the transport, tempo and musical position data of a block as plain structs.
 * ProcessContext embeds Chord and FrameRate by value, and a reader tests the bits of `state`
 * before using an optional field. The assertions at the end pin sizes and offsets, because host
 * and plug-in must agree on them byte for byte.
 */
#pragma once
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
// The rate is a whole number, so fractional rates need the pull-down flag: 30 with kPullDownRate
// means 29.97 frames per second.
struct FrameRate
{
    enum FrameRateFlags
    {
        kPullDownRate = 1 << 0,
        kDropRate = 1 << 1
    };

    uint32 framesPerSecond;
    uint32 flags; // FrameRateFlags
};

struct Chord
{
    enum Masks
    {
        kChordMask = 0x0FFF,
        kReservedMask = 0xF000
    };

    uint8 keyNote;
    uint8 rootNote;
    int16 chordMask;
};

// Transport and time information of one block; `state` says which optional fields are valid
// (sampleRate and projectTimeSamples always are).
struct ProcessContext
{
    // Bits 1 to 3 report what the transport is doing; the bits from 8 up mark fields as filled in.
    // One bit can cover several fields: kCycleValid stands for both cycle positions.
    enum StatesAndFlags
    {
        kPlaying = 1 << 1,
        kCycleActive = 1 << 2,
        kRecording = 1 << 3,
        kSystemTimeValid = 1 << 8,
        kProjectTimeMusicValid = 1 << 9,
        kTempoValid = 1 << 10,
        kBarPositionValid = 1 << 11,
        kCycleValid = 1 << 12,
        kTimeSigValid = 1 << 13,
        kSmpteValid = 1 << 14,
        kClockValid = 1 << 15,
        kContTimeValid = 1 << 17,
        kChordValid = 1 << 18
    };

    uint32 state; // StatesAndFlags
    // Four bytes of padding after `state` put this at offset 8.
    double sampleRate;
    TSamples projectTimeSamples;
    int64 systemTime; // nanoseconds
    TSamples continousTimeSamples;
    TQuarterNotes projectTimeMusic;
    TQuarterNotes barPositionMusic;
    TQuarterNotes cycleStartMusic;
    TQuarterNotes cycleEndMusic;
    double tempo; // beats per minute
    int32 timeSigNumerator;
    int32 timeSigDenominator;
    Chord chord;
    int32 smpteOffsetSubframes; // 1/80 frame
    FrameRate frameRate;
    int32 samplesToNextClock;
};

static_assert(sizeof(FrameRate) == 8 && alignof(FrameRate) == 4, "FrameRate layout");
static_assert(sizeof(Chord) == 4 && alignof(Chord) == 2, "Chord layout");
static_assert(sizeof(ProcessContext) == 112 && alignof(ProcessContext) == 8,
              "ProcessContext layout");
static_assert(offsetof(ProcessContext, sampleRate) == 8 &&
                  offsetof(ProcessContext, samplesToNextClock) == 104,
              "ProcessContext layout");
} // namespace Vst
} // namespace Steinberg
