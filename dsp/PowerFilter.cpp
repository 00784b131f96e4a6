#include "PowerFilter.h"

#include "ElementwiseLoops.h"

#include <limits>
#include <stdexcept>
#include <type_traits>

namespace Zarvo
{
template <typename SampleType>
PowerFilter<SampleType>::PowerFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(channels, channels)
{
    this->output_history_ = 1;
}

template <typename SampleType> PowerFilter<SampleType>::~PowerFilter() = default;

template <typename SampleType> void PowerFilter<SampleType>::set_memory_factor(double m)
{
    if (m < 0 || !(m < 1)) // NaN is not below 1 either
        throw std::out_of_range(
            "Memory factor must be a positive value less than 1 (so that it doesn't diverge)");
    memory_factor_ = m;
}

template <typename SampleType> void PowerFilter<SampleType>::compute(std::int64_t frame_count)
{
    const SampleType m = static_cast<SampleType>(memory_factor_);
    const SampleType weight = 1 - m;
    const SampleType largest = std::numeric_limits<SampleType>::max();
    for (std::int32_t c = 0; c < this->input_port_count(); ++c)
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        if (m == 0)
        {
            // The memory term has weight 0: skipping it gives the same bits for a finite
            // history and keeps an infinite or NaN one out.
            if constexpr (std::is_same<SampleType, double>::value)
                detail::square(in, out, frame_count);
            else
                for (std::int64_t i = 0; i < frame_count; ++i)
                    out[i] = in[i] * in[i];
            continue;
        }
        SampleType previous = out[-1];
        for (std::int64_t i = 0; i < frame_count; ++i)
        {
            // With m = 0.75, input 2 and previous output 8, y = 0.25 × 2 × 2 + 0.75 × 8 = 7. The
            // weight is applied before the second multiplication, so a square slightly too large
            // for the type can still give a finite product; regrouping would also change the
            // rounding.
            const SampleType y = (weight * in[i]) * in[i] + m * previous;
            previous = y <= largest ? y : largest; // also catches NaN
            out[i] = previous;
        }
    }
}

template <typename SampleType>
bool PowerFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if constexpr (!std::is_same<SampleType, double>::value)
        return false;
    // A square while the memory factor is 0; with memory the filter computes on its own.
    for (std::size_t c = 0; c < this->output_data.size(); ++c)
    {
        detail::FusedOp op{detail::FusedOp::kSquare};
        op.a = this->input_data[c];
        op.out = this->output_data[c];
        op.setting = &memory_factor_;
        ops.push_back(op);
    }
    return true;
}

template class PowerFilter<double>;
} // namespace Zarvo
