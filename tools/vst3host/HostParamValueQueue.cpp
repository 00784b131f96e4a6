/*
 * Keeps one parameter's points sorted by sample offset, with no two at the same offset. Storage is
 * made once in the constructor; Reset changes the parameter and drops the points without freeing
 * it.
 */
#include "HostParamValueQueue.h"

#include <algorithm>

using namespace Steinberg;

namespace vst3host
{
HostParamValueQueue::HostParamValueQueue(int capacity)
    : points(static_cast<std::size_t>(std::max(capacity, 1)))
{
}

void HostParamValueQueue::Reset(Vst::ParamID newId)
{
    id = newId;
    count = 0;
}

Vst::ParamID PLUGIN_API HostParamValueQueue::getParameterId()
{
    return id;
}

int32 PLUGIN_API HostParamValueQueue::getPointCount()
{
    return count;
}

tresult PLUGIN_API HostParamValueQueue::getPoint(int32 index, int32& sampleOffset,
                                                 Vst::ParamValue& value)
{
    if (index < 0 || index >= count)
        return kResultFalse;
    const Point& point = points[static_cast<std::size_t>(index)];
    sampleOffset = point.offset;
    value = point.value;
    return kResultOk;
}

tresult PLUGIN_API HostParamValueQueue::addPoint(int32 sampleOffset, Vst::ParamValue value,
                                                 int32& index)
{
    // Finds the first point at or after sampleOffset: among offsets 0, 64 and 128, 64 stops at 1
    // and 100 at 2.
    int32 at = 0;
    while (at < count && points[static_cast<std::size_t>(at)].offset < sampleOffset)
        ++at;
    if (at < count && points[static_cast<std::size_t>(at)].offset == sampleOffset)
    {
        // Replacing needs no new slot, so it works even when the queue is full.
        points[static_cast<std::size_t>(at)].value = value;
        index = at;
        return kResultOk;
    }
    if (static_cast<std::size_t>(count) == points.size())
        return kResultFalse;
    // Shifts from the back so no point is overwritten before it is copied: adding 100 moves 128
    // from slot 2 to 3, then takes slot 2.
    for (int32 i = count; i > at; --i)
        points[static_cast<std::size_t>(i)] = points[static_cast<std::size_t>(i - 1)];
    points[static_cast<std::size_t>(at)] = {sampleOffset, value};
    ++count;
    index = at;
    return kResultOk;
}
} // namespace vst3host
