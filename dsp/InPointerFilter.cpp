/*
 * Copies a borrowed array into the output blocks, one block per compute call, and fills up with
 * zeros once the array runs out. The state that ties the calls together is position: compute
 * advances it, set_array rewinds it, and the op from fused_ops carries its address along with
 * those of the array and its length. Only a one-channel double filter offers such an op.
 */
#include "InPointerFilter.h"

#include "ElementwiseLoops.h"
#include "PointerLayout.h"

#include <algorithm>
#include <type_traits>

namespace Zarvo
{
template <typename SampleType>
InPointerFilter<SampleType>::InPointerFilter(const SampleType* array_, std::int32_t rows,
                                             std::int64_t columns, bool interleaved_)
    : TypedBaseFilter<SampleType>(0, detail::pointer_channels(rows, columns, interleaved_)),
      array(array_), frames(detail::pointer_frames(rows, columns, interleaved_)),
      channels(detail::pointer_channels(rows, columns, interleaved_)), interleaved(interleaved_)
{
}

template <typename SampleType> InPointerFilter<SampleType>::~InPointerFilter() = default;

template <typename SampleType> void InPointerFilter<SampleType>::compute(std::int64_t frame_count)
{
    const std::int64_t start = position;
    const std::int64_t available = detail::frames_left(frames, start, frame_count);
    for (std::int32_t c = 0; c < channels; ++c)
    {
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        if (available > 0 && interleaved)
        {
            // With 2 channels and start 3, channel 1 reads elements 7, 9, 11.
            const SampleType* in = array + start * channels + c;
            for (std::int64_t i = 0; i < available; ++i)
                out[i] = in[i * channels];
        }
        else if (available > 0)
        {
            const SampleType* in = array + c * frames + start;
            if constexpr (std::is_same<SampleType, double>::value)
                detail::copy(in, out, available);
            else
                std::copy(in, in + available, out);
        }
        // Fills the whole block when available is 0; array is not read then and may be null.
        for (std::int64_t i = available; i < frame_count; ++i)
            out[i] = SampleType();
    }
    // Counts the zeros too: with 100 frames and blocks of 64, position goes to 128, and
    // frames_left gives 0 from then on.
    position = start + frame_count;
}

template <typename SampleType>
bool InPointerFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if constexpr (!std::is_same<SampleType, double>::value)
        return false;
    // One channel: the block is the array from the position on (interleaving or more channels
    // place it otherwise).
    if (channels != 1)
        return false;
    // Static because the op keeps its address beyond this call.
    static const float* const no_float_array = nullptr;
    detail::FusedOp op{detail::FusedOp::kRead};
    op.out = this->output_data[0];
    op.double_in = &array;
    op.float_in = &no_float_array;
    op.frames = &frames;
    op.position = &position;
    ops.push_back(op);
    return true;
}

template class InPointerFilter<double>;
} // namespace Zarvo
