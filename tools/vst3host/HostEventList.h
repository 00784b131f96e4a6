#pragma once
#include "HostObject.h"
#include "vst3/api/IEvents.h"

#include <vector>

namespace vst3host
{
// The events of one block, in the order they were added. Storage for `capacity` events is made
// once; a further event is refused with kResultFalse, so the audio path never allocates.
// [one thread at a time]
class HostEventList : public HostObject<Steinberg::Vst::IEventList>
{
public:
    explicit HostEventList(int capacity);

    void Clear() { count = 0; }

    Steinberg::int32 PLUGIN_API getEventCount() override;
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index,
                                           Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

private:
    std::vector<Steinberg::Vst::Event> events; // size() is the capacity
    Steinberg::int32 count = 0;
};
} // namespace vst3host
