/*
 * Sinks one channel into the array last set, narrowing when it holds floats.
 */
#include "HostOutFilter.h"

#include "ElementwiseLoops.h"
#include "PointerLayout.h"

namespace Zarvo
{
void HostOutFilter::compute(std::int64_t frame_count)
{
    const std::int64_t available = detail::frames_left(frames, position, frame_count);
    if (available > 0 && float_array != nullptr)
        detail::narrow(input_data[0], float_array + position, available);
    else if (available > 0)
        detail::copy(input_data[0], array + position, available);
    position += frame_count;
}

bool HostOutFilter::fused_ops(std::vector<detail::FusedOp>& ops)
{
    if (!OutPointerFilter<double>::fused_ops(ops))
        return false;
    // The op the base just pushed points at a null float array; the member's address lets later
    // set_array calls show.
    ops.back().float_out = &float_array;
    return true;
}
} // namespace Zarvo
