/*
 * Passes an event bus's common settings to Bus, then adds its own channel count to the info Bus
 * reports.
 */
#include "EventBus.h"

namespace Steinberg
{
namespace Vst
{
EventBus::EventBus(const TChar* busName, BusType type, uint32 busFlags, int32 channels)
    : Bus(busName, type, busFlags), channelCount(channels)
{
}

void EventBus::getInfo(BusInfo& info) const
{
    Bus::getInfo(info);
    info.channelCount = channelCount;
}
} // namespace Vst
} // namespace Steinberg
