/*
 * Copies each input block into a borrowed array at position and drops what falls past the end.
 * Both ways of writing, compute and the op that fused_ops describes, work on the same array,
 * frames and position, so set_array redirects either of them. A filter with several channels
 * offers no op and relies on compute.
 */
#include "OutPointerFilter.h"

#include "ElementwiseLoops.h"
#include "PointerLayout.h"

#include <algorithm>
#include <type_traits>

namespace Zarvo
{
template <typename SampleType>
OutPointerFilter<SampleType>::OutPointerFilter(SampleType* array_, std::int32_t rows,
                                               std::int64_t columns, bool interleaved_)
    : TypedBaseFilter<SampleType>(detail::pointer_channels(rows, columns, interleaved_), 0),
      array(array_), frames(detail::pointer_frames(rows, columns, interleaved_)),
      channels(detail::pointer_channels(rows, columns, interleaved_)), interleaved(interleaved_)
{
}

template <typename SampleType> OutPointerFilter<SampleType>::~OutPointerFilter() = default;

template <typename SampleType> void OutPointerFilter<SampleType>::compute(std::int64_t frame_count)
{
    const std::int64_t start = position;
    const std::int64_t available = detail::frames_left(frames, start, frame_count);
    // With 0 frames nothing below runs, so array may be null then.
    if (available > 0)
    {
        for (std::int32_t c = 0; c < channels; ++c)
        {
            const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
            if (interleaved)
            {
                SampleType* out = array + start * channels + c;
                for (std::int64_t i = 0; i < available; ++i)
                    out[i * channels] = in[i];
            }
            else
            {
                // With 100 frames per channel and start 64, channel 1 begins at element 164;
                // available is at most 36, which keeps it out of channel 2's part.
                SampleType* out = array + c * frames + start;
                if constexpr (std::is_same<SampleType, double>::value)
                    detail::copy(in, out, available);
                else
                    std::copy(in, in + available, out);
            }
        }
    }
    // Dropped frames count as well, so past the end frames_left gives 0 until set_array rewinds.
    position = start + frame_count;
}

template <typename SampleType>
bool OutPointerFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if constexpr (!std::is_same<SampleType, double>::value)
        return false;
    if (channels != 1) // as for InPointerFilter
        return false;
    static float* const no_float_array = nullptr;
    detail::FusedOp op{detail::FusedOp::kWrite};
    // Held by value, unlike array, frames and position below, whose addresses let set_array change
    // them under an existing op.
    op.a = this->input_data[0];
    op.double_out = &array;
    op.float_out = &no_float_array;
    op.frames = &frames;
    op.position = &position;
    ops.push_back(op);
    return true;
}

template class OutPointerFilter<double>;
} // namespace Zarvo
