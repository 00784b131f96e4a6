/*
 * Scales every channel by one shared linear gain, either directly block by block or by describing
 * the same multiplication as one operation per channel for fusing.
 */
#include "VolumeFilter.h"

#include "ElementwiseLoops.h"

#include <cmath>
#include <type_traits>

namespace Zarvo
{
template <typename SampleType>
VolumeFilter<SampleType>::VolumeFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(channels, channels)
{
}

template <typename SampleType> VolumeFilter<SampleType>::~VolumeFilter() = default;

template <typename SampleType> void VolumeFilter<SampleType>::set_volume_db(double db)
{
    // Amplitude ratio, hence 20 and not 10: -20 dB gives 10^-1 = 0.1, and minus infinity gives 0.
    volume_ = std::pow(10.0, db / 20);
}

template <typename SampleType> void VolumeFilter<SampleType>::compute(std::int64_t frame_count)
{
    // Read once per block, so all channels get the same gain.
    const SampleType volume = static_cast<SampleType>(volume_);
    for (std::int32_t c = 0; c < this->input_port_count(); ++c)
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        if constexpr (std::is_same<SampleType, double>::value)
            detail::scale(in, volume, out, frame_count);
        else
            for (std::int64_t i = 0; i < frame_count; ++i)
                out[i] = in[i] * volume;
    }
}

template <typename SampleType>
bool VolumeFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if constexpr (!std::is_same<SampleType, double>::value)
        return false;
    for (std::size_t c = 0; c < this->output_data.size(); ++c)
    {
        detail::FusedOp op{detail::FusedOp::kScale};
        op.a = this->input_data[c];
        op.out = this->output_data[c];
        // Points at the member, not a copy: a later set_volume_db() shows through it, and the op
        // must not outlive this filter.
        op.setting = &volume_;
        ops.push_back(op);
    }
    return true;
}

// The member bodies are visible only here, so another sample type would need its own
// instantiation.
template class VolumeFilter<double>;
} // namespace Zarvo
