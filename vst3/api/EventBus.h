#pragma once
#include "Bus.h"

namespace Steinberg
{
namespace Vst
{
// An event (MIDI-like) bus with a fixed number of channels.
class EventBus : public Bus
{
public:
    EventBus(const TChar* busName, BusType type, uint32 busFlags, int32 channels);

    int32 getChannelCount() const { return channelCount; }
    void getInfo(BusInfo& info) const override;

    FOBJECT_CLASS("Vst::EventBus", Bus)

protected:
    ~EventBus() override = default;

private:
    int32 channelCount;
};
} // namespace Vst
} // namespace Steinberg
