/*
 * Collects one block's parameter points in a pool of queues that the constructor fills. The first
 * `used` queues are live; a lookup scans those and otherwise takes the next one into use.
 * AddChange goes through the same addParameterData as callers of the interface, so both end up in
 * the same queue for a parameter.
 */
#include "HostParameterChanges.h"

#include <algorithm>

using namespace Steinberg;

namespace vst3host
{
HostParameterChanges::HostParameterChanges(int maxQueues, int maxPoints)
{
    queues.reserve(static_cast<std::size_t>(std::max(maxQueues, 1)));
    for (int i = 0; i < std::max(maxQueues, 1); ++i)
        queues.push_back(MakeHostObject<HostParamValueQueue>(maxPoints));
}

bool HostParameterChanges::AddChange(Vst::ParamID id, int32 sampleOffset, Vst::ParamValue value)
{
    int32 index = 0;
    Vst::IParamValueQueue* queue = addParameterData(id, index);
    return queue != nullptr && queue->addPoint(sampleOffset, value, index) == kResultOk;
}

int32 PLUGIN_API HostParameterChanges::getParameterCount()
{
    return used;
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::getParameterData(int32 index)
{
    // Queues past `used` exist, but hold nothing that belongs to this block.
    if (index < 0 || index >= used)
        return nullptr;
    return queues[static_cast<std::size_t>(index)].get();
}

Vst::IParamValueQueue* PLUGIN_API HostParameterChanges::addParameterData(const Vst::ParamID& id,
                                                                         int32& index)
{
    for (int32 i = 0; i < used; ++i)
    {
        if (queues[static_cast<std::size_t>(i)]->getParameterId() == id)
        {
            index = i;
            return queues[static_cast<std::size_t>(i)].get();
        }
    }
    if (static_cast<std::size_t>(used) == queues.size())
        return nullptr;
    HostParamValueQueue* queue = queues[static_cast<std::size_t>(used)].get();
    // Clear only sets `used` back, so a reused queue can still hold an earlier block's points
    // until this reset.
    queue->Reset(id);
    index = used++;
    return queue;
}
} // namespace vst3host
