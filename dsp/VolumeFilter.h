#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// Multiplies each channel (input port c to output port c) by one linear gain, set in dB.
template <typename SampleType> class VolumeFilter : public TypedBaseFilter<SampleType>
{
public:
    explicit VolumeFilter(std::int32_t channels);
    ~VolumeFilter() override;

    // [between blocks] volume = 10^(db ÷ 20); any value is accepted.
    void set_volume_db(double db);
    // Linear gain; 1 after construction.
    double volume() const { return volume_; }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

    double volume_ = 1.0;
};

extern template class VolumeFilter<double>;
} // namespace Zarvo
