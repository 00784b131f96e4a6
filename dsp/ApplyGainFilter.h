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

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;
};

extern template class ApplyGainFilter<double>;
} // namespace Zarvo
