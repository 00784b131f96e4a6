/*
 * Gives speaker positions a bit each in a 64-bit mask and builds the named channel layouts by
 * OR-ing those bits, all at compile time. A layout carries its own channel count, which
 * getChannelCount finds by counting set bits, and its own channel order, which runs from the
 * lowest set bit up, whatever order the OR is written in. Moving a bit would therefore change both
 * the value a host sees and the order of the channels.
 */
#pragma once
#include "VstTypes.h"

namespace Steinberg
{
namespace Vst
{
// Speaker bits. A mono bus is kSpeakerM (bit 19), not kSpeakerC.
constexpr Speaker kSpeakerL = 1ull << 0;
constexpr Speaker kSpeakerR = 1ull << 1;
constexpr Speaker kSpeakerC = 1ull << 2;
constexpr Speaker kSpeakerLfe = 1ull << 3;
constexpr Speaker kSpeakerLs = 1ull << 4;
constexpr Speaker kSpeakerRs = 1ull << 5;
constexpr Speaker kSpeakerLc = 1ull << 6;
constexpr Speaker kSpeakerRc = 1ull << 7;
constexpr Speaker kSpeakerS = 1ull << 8;
// An alias, not a bit of its own: S and Cs are one speaker, so OR-ing both adds a single channel.
constexpr Speaker kSpeakerCs = kSpeakerS;
constexpr Speaker kSpeakerSl = 1ull << 9;
constexpr Speaker kSpeakerSr = 1ull << 10;
constexpr Speaker kSpeakerTc = 1ull << 11;
constexpr Speaker kSpeakerTfl = 1ull << 12;
constexpr Speaker kSpeakerTfc = 1ull << 13;
constexpr Speaker kSpeakerTfr = 1ull << 14;
constexpr Speaker kSpeakerTrl = 1ull << 15;
constexpr Speaker kSpeakerTrc = 1ull << 16;
constexpr Speaker kSpeakerTrr = 1ull << 17;
constexpr Speaker kSpeakerLfe2 = 1ull << 18;
constexpr Speaker kSpeakerM = 1ull << 19;
constexpr Speaker kSpeakerACN0 = 1ull << 20; // first-order B-format W
constexpr Speaker kSpeakerACN1 = 1ull << 21; // X
constexpr Speaker kSpeakerACN2 = 1ull << 22; // Y
constexpr Speaker kSpeakerACN3 = 1ull << 23; // Z
constexpr Speaker kSpeakerTsl = 1ull << 24;
constexpr Speaker kSpeakerTsr = 1ull << 25;
constexpr Speaker kSpeakerLcs = 1ull << 26;
constexpr Speaker kSpeakerRcs = 1ull << 27;
constexpr Speaker kSpeakerBfl = 1ull << 28;
constexpr Speaker kSpeakerBfc = 1ull << 29;
constexpr Speaker kSpeakerBfr = 1ull << 30;
constexpr Speaker kSpeakerPl = 1ull << 31;
// From here on the bits lie above a 32-bit integer, so the ull suffix and the 64-bit Speaker type
// are needed; a mask cut to 32 bits would lose them.
constexpr Speaker kSpeakerPr = 1ull << 32;
constexpr Speaker kSpeakerBsl = 1ull << 33;
constexpr Speaker kSpeakerBsr = 1ull << 34;
constexpr Speaker kSpeakerBrl = 1ull << 35;
constexpr Speaker kSpeakerBrc = 1ull << 36;
constexpr Speaker kSpeakerBrr = 1ull << 37;

namespace SpeakerArr
{
constexpr SpeakerArrangement kEmpty = 0;
constexpr SpeakerArrangement kMono = kSpeakerM;
constexpr SpeakerArrangement kStereo = kSpeakerL | kSpeakerR;
constexpr SpeakerArrangement kStereoSurround = kSpeakerLs | kSpeakerRs;
constexpr SpeakerArrangement kStereoCenter = kSpeakerLc | kSpeakerRc;
constexpr SpeakerArrangement kStereoSide = kSpeakerSl | kSpeakerSr;
constexpr SpeakerArrangement kStereoCLfe = kSpeakerC | kSpeakerLfe;
constexpr SpeakerArrangement k30Cine = kSpeakerL | kSpeakerR | kSpeakerC;
constexpr SpeakerArrangement k30Music = kSpeakerL | kSpeakerR | kSpeakerS;
constexpr SpeakerArrangement k31Cine = k30Cine | kSpeakerLfe;
constexpr SpeakerArrangement k31Music = k30Music | kSpeakerLfe;
constexpr SpeakerArrangement k40Cine = kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerS;
constexpr SpeakerArrangement k40Music = kSpeakerL | kSpeakerR | kSpeakerLs | kSpeakerRs;
constexpr SpeakerArrangement k41Cine = k40Cine | kSpeakerLfe;
constexpr SpeakerArrangement k41Music = k40Music | kSpeakerLfe;
constexpr SpeakerArrangement k50 = kSpeakerL | kSpeakerR | kSpeakerC | kSpeakerLs | kSpeakerRs;
// 0x37 | 0x8 = 0x3F. The LFE is OR-ed in last but is channel 3, counting from 0, because its bit
// lies below Ls and Rs: L R C Lfe Ls Rs.
constexpr SpeakerArrangement k51 = k50 | kSpeakerLfe;
constexpr SpeakerArrangement k60Cine = k50 | kSpeakerCs;
constexpr SpeakerArrangement k60Music = k40Music | kSpeakerSl | kSpeakerSr;
constexpr SpeakerArrangement k61Cine = k60Cine | kSpeakerLfe;
constexpr SpeakerArrangement k61Music = k60Music | kSpeakerLfe;
constexpr SpeakerArrangement k70Cine = k50 | kSpeakerLc | kSpeakerRc;
constexpr SpeakerArrangement k70Music = k50 | kSpeakerSl | kSpeakerSr;
constexpr SpeakerArrangement k71Cine = k70Cine | kSpeakerLfe;
constexpr SpeakerArrangement k71Music = k70Music | kSpeakerLfe;
constexpr SpeakerArrangement kAmbi1stOrderACN =
    kSpeakerACN0 | kSpeakerACN1 | kSpeakerACN2 | kSpeakerACN3;
constexpr SpeakerArrangement kBFormat1stOrder = kAmbi1stOrderACN; // the same four bits, W X Y Z

// Number of speakers (set bits) in `arr`; it is the bus's channel count.
constexpr int32 getChannelCount(SpeakerArrangement arr)
{
    int32 count = 0;
    // arr & (arr - 1) clears the lowest set bit, so the loop runs once per speaker and not once
    // per bit position: k31Music goes 0x10B, 0x10A, 0x108, 0x100, 0 and gives 4. kEmpty gives 0
    // without entering the loop.
    for (; arr != 0; arr &= arr - 1)
        ++count;
    return count;
}
} // namespace SpeakerArr

// A changed bit breaks the build here: 0x103, for example, is L, R and S (bits 0, 1 and 8).
static_assert(SpeakerArr::kMono == 0x80000 && SpeakerArr::k30Music == 0x103 &&
                  SpeakerArr::k51 == 0x3F && SpeakerArr::k71Music == 0x63F &&
                  SpeakerArr::kAmbi1stOrderACN == 0xF00000,
              "published arrangement values");
} // namespace Vst
} // namespace Steinberg
