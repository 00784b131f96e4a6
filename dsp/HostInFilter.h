#pragma once
#include "InPointerFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// A one-channel source filter reading either a double array or a 32-bit float array, which it
// widens (exactly) while copying it into its block, so a caller holding float buffers (a host's
// 32-bit blocks) needs no conversion pass of its own. The array last set is the one read.
class HostInFilter : public InPointerFilter<double>
{
public:
    HostInFilter() : InPointerFilter<double>(nullptr, 1, 0, false) {}
    void set_array(const double* array_, std::int64_t frames_)
    {
        float_array = nullptr;
        InPointerFilter<double>::set_array(array_, frames_);
    }
    void set_array(const float* array_, std::int64_t frames_)
    {
        InPointerFilter<double>::set_array(nullptr, frames_);
        float_array = array_;
    }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

private:
    const float* float_array = nullptr;
};
} // namespace Zarvo
