/*
 * Fills a fixed array from the front, with count marking the slots in use; Clear resets only count
 * and keeps the storage.
 */
#include "HostEventList.h"

#include <algorithm>

using namespace Steinberg;

namespace vst3host
{
// A capacity of 0 or less still gives one slot.
HostEventList::HostEventList(int capacity) : events(static_cast<std::size_t>(std::max(capacity, 1)))
{
}

int32 PLUGIN_API HostEventList::getEventCount()
{
    return count;
}

tresult PLUGIN_API HostEventList::getEvent(int32 index, Vst::Event& e)
{
    if (index < 0 || index >= count)
        return kResultFalse;
    e = events[static_cast<std::size_t>(index)];
    return kResultOk;
}

tresult PLUGIN_API HostEventList::addEvent(Vst::Event& e)
{
    if (static_cast<std::size_t>(count) == events.size())
        return kResultFalse;
    events[static_cast<std::size_t>(count++)] = e;
    return kResultOk;
}
} // namespace vst3host
