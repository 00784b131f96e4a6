/*
 * Multiplies each channel's signal by its gain, sample by sample, and keeps the lowest gain of the
 * first channel. A caller can either run compute on a block, or let fused_ops describe the same
 * work as a list of operations to be carried out elsewhere. Both ways read the same input pairs
 * and write the same minimum.
 */
#include "ApplyGainFilter.h"

#include "ElementwiseLoops.h"

#include <limits>
#include <type_traits>

namespace Zarvo
{
template <typename SampleType>
ApplyGainFilter<SampleType>::ApplyGainFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(2 * channels, channels),
      gain_minimum_(std::numeric_limits<SampleType>::infinity())
{
    this->output_history_ = 1;
}

template <typename SampleType> ApplyGainFilter<SampleType>::~ApplyGainFilter() = default;

template <typename SampleType> void ApplyGainFilter<SampleType>::compute(std::int64_t frame_count)
{
    for (std::int32_t c = 0; c < this->output_port_count(); ++c)
    {
        // Inputs alternate gain and signal: channel 1 reads inputs 2 and 3 and writes output 1.
        const SampleType* gain = this->input_data[static_cast<std::size_t>(2 * c)];
        const SampleType* signal = this->input_data[static_cast<std::size_t>(2 * c + 1)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        if constexpr (std::is_same<SampleType, double>::value)
        {
            detail::multiply(gain, signal, out, frame_count);
            // Replaced on every call, so the minimum covers the latest block only.
            if (c == 0)
                gain_minimum_ = detail::lowest(gain, frame_count);
        }
        else
        {
            SampleType low = std::numeric_limits<SampleType>::infinity();
            for (std::int64_t i = 0; i < frame_count; ++i)
            {
                out[i] = gain[i] * signal[i];
                low = gain[i] < low ? gain[i] : low;
            }
            if (c == 0)
                gain_minimum_ = low;
        }
    }
}

// Computes nothing itself: it appends one multiply per channel. The operations hold bare pointers
// to the buffers and to gain_minimum_, so the filter must outlive them and the buffers must
// already be set.
template <typename SampleType>
bool ApplyGainFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if constexpr (!std::is_same<SampleType, double>::value)
        return false;
    for (std::size_t c = 0; c < this->output_data.size(); ++c)
    {
        detail::FusedOp op{detail::FusedOp::kMultiply};
        op.a = this->input_data[2 * c];
        op.b = this->input_data[2 * c + 1];
        op.out = this->output_data[c];
        if (c == 0)
            op.minimum = &gain_minimum_;
        ops.push_back(op);
    }
    return true;
}

template class ApplyGainFilter<double>;
} // namespace Zarvo
