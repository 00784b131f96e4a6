#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// The power of a signal: y[i] = ((1 − m) × x[i]) × x[i] + m × y[i − 1], per channel (input port
// c to output port c), y[−1] being the last output of the previous block (0 after a rebuild).
// m, the memory factor, weights the previous output; 0 gives the plain square x².
//
// A non-finite sample (an infinite or NaN input, or a square that overflows) counts as an
// infinitely loud one without poisoning later output: with m = 0 the history is not read at
// all, and with m > 0 such an output is stored as the largest finite value, from which the
// recursion decays as after any loud peak.
template <typename SampleType> class PowerFilter : public TypedBaseFilter<SampleType>
{
public:
    explicit PowerFilter(std::int32_t channels);
    ~PowerFilter() override;

    // [between blocks] Throws std::out_of_range unless 0 ≤ m < 1 (so also for NaN), keeping the
    // old factor.
    void set_memory_factor(double m);
    double memory_factor() const { return memory_factor_; }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

    double memory_factor_ = 0.0;
};

extern template class PowerFilter<double>;
} // namespace Zarvo
