#pragma once
#include "HostObject.h"
#include "HostParamValueQueue.h"
#include "InterfacePtr.h"
#include "vst3/api/IParameterChanges.h"

#include <vector>

namespace vst3host
{
// The parameter changes of one block: one queue per parameter, in the order the parameters were
// first added. All queues are made up front (`maxQueues` of `maxPoints` points each); a further
// parameter gets no queue (addParameterData answers null), so filling and clearing the changes
// never allocates. [one thread at a time]
class HostParameterChanges : public HostObject<Steinberg::Vst::IParameterChanges>
{
public:
    HostParameterChanges(int maxQueues, int maxPoints);

    // Adds one point for parameter `id`; false when the queues or the points are used up.
    bool AddChange(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset,
                   Steinberg::Vst::ParamValue value);
    // Forgets every queue (their storage stays).
    void Clear() { used = 0; }

    Steinberg::int32 PLUGIN_API getParameterCount() override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    // Gives the queue of `id` (an existing one, or a fresh one at the end) and its index.
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override;

private:
    std::vector<InterfacePtr<HostParamValueQueue>> queues; // size() is the capacity
    Steinberg::int32 used = 0;
};
} // namespace vst3host
