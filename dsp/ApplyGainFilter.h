#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// Multiplies two signals sample by sample: output port c = input port 2c × input port 2c + 1.
// The limiter feeds the gain to port 2c and the signal to port 2c + 1.
template <typename SampleType> class ApplyGainFilter : public TypedBaseFilter<SampleType>
{
public:
    explicit ApplyGainFilter(std::int32_t channels);
    ~ApplyGainFilter() override;

    // The lowest gain (port 0) of the last block computed, +∞ before the first or for an empty
    // block. Kept by the block's own pass, so that a caller needs no pass of its own.
    SampleType gain_minimum() const { return gain_minimum_; }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

private:
    SampleType gain_minimum_;
};

extern template class ApplyGainFilter<double>;
} // namespace Zarvo
