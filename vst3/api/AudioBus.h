#pragma once
#include "Bus.h"

namespace Steinberg
{
namespace Vst
{
// An audio bus: its channels are the speakers of its arrangement. Recognised at run time by
// isTypeOf("Vst::AudioBus").
class AudioBus : public Bus
{
public:
    AudioBus(const TChar* busName, BusType type, uint32 busFlags, SpeakerArrangement arr);

    SpeakerArrangement getArrangement() const { return arrangement; }
    void setArrangement(SpeakerArrangement arr) { arrangement = arr; }
    // channelCount = number of speakers in the arrangement.
    void getInfo(BusInfo& info) const override;

    FOBJECT_CLASS("Vst::AudioBus", Bus)

protected:
    ~AudioBus() override = default;

private:
    SpeakerArrangement arrangement;
};
} // namespace Vst
} // namespace Steinberg
