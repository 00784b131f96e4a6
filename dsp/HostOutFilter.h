#pragma once
#include "OutPointerFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// A one-channel sink filter writing either a double array or a 32-bit float array, each sample
// rounded to the nearest float (as a plain conversion rounds it), so a caller holding float
// buffers needs no conversion pass of its own. The array last set is the one written.
class HostOutFilter : public OutPointerFilter<double>
{
public:
    HostOutFilter() : OutPointerFilter<double>(nullptr, 1, 0, false) {}
    void set_array(double* array_, std::int64_t frames_)
    {
        float_array = nullptr;
        OutPointerFilter<double>::set_array(array_, frames_);
    }
    void set_array(float* array_, std::int64_t frames_)
    {
        OutPointerFilter<double>::set_array(nullptr, frames_);
        float_array = array_;
    }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

private:
    float* float_array = nullptr;
};
} // namespace Zarvo
