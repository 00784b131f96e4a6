#include "VolumeFilter.h"

#include <cmath>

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
    volume_ = std::pow(10.0, db / 20);
}

template <typename SampleType> void VolumeFilter<SampleType>::compute(std::int64_t frame_count)
{
    const SampleType volume = static_cast<SampleType>(volume_);
    for (std::int32_t c = 0; c < this->input_port_count(); ++c)
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        for (std::int64_t i = 0; i < frame_count; ++i)
            out[i] = in[i] * volume;
    }
}

template class VolumeFilter<double>;
} // namespace Zarvo
