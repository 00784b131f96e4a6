#pragma once
#include "HostObject.h"
#include "vst3/api/IParameterChanges.h"

#include <vector>

namespace vst3host
{
// The points of one parameter within a block, kept in sample-offset order: addPoint inserts at
// its offset and replaces the value of a point with the same offset. The storage for `capacity`
// points is made once; a point beyond it is refused with kResultFalse, so the audio path never
// allocates. Owned by a HostParameterChanges, which reuses it block after block.
class HostParamValueQueue : public HostObject<Steinberg::Vst::IParamValueQueue>
{
public:
    explicit HostParamValueQueue(int capacity);

    // Empties the queue and gives it to parameter `id`.
    void Reset(Steinberg::Vst::ParamID id);

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override;
    Steinberg::int32 PLUGIN_API getPointCount() override;
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset,
                                           Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

private:
    struct Point
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };

    Steinberg::Vst::ParamID id = Steinberg::Vst::kNoParamId;
    std::vector<Point> points; // size() is the capacity
    Steinberg::int32 count = 0;
};
} // namespace vst3host
