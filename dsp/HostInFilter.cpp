#include "HostInFilter.h"

#include "ElementwiseLoops.h"
#include "PointerLayout.h"

namespace Zarvo
{
// One channel, not interleaved: channel 0 is the array. Written out here rather than left to
// the base class, whose loop over channels and layouts this block path doesn't need.
void HostInFilter::compute(std::int64_t frame_count)
{
    const std::int64_t available = detail::frames_left(frames, position, frame_count);
    double* out = output_data[0];
    if (available > 0 && float_array != nullptr)
        detail::widen(float_array + position, out, available);
    else if (available > 0)
        detail::copy(array + position, out, available);
    for (std::int64_t i = available; i < frame_count; ++i)
        out[i] = 0.0;
    position += frame_count;
}

bool HostInFilter::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if (!InPointerFilter<double>::fused_ops(ops))
        return false;
    ops.back().float_in = &float_array;
    return true;
}
} // namespace Zarvo
