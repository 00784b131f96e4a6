/*
 * Adds a speaker arrangement to Bus and derives the reported channel count from it.
 */
#include "AudioBus.h"

#include "SpeakerArrangement.h"

namespace Steinberg
{
namespace Vst
{
AudioBus::AudioBus(const TChar* busName, BusType type, uint32 busFlags, SpeakerArrangement arr)
    : Bus(busName, type, busFlags), arrangement(arr)
{
}

void AudioBus::getInfo(BusInfo& info) const
{
    // Must run first: the base writes channelCount 0.
    Bus::getInfo(info);
    info.channelCount = SpeakerArr::getChannelCount(arrangement);
}
} // namespace Vst
} // namespace Steinberg
