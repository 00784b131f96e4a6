#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// One-pole smoother whose weight depends on the direction of the change, per channel (input
// port c to output port c): with p = y[i − 1] (the last output of the previous block at i = 0,
// 0 after a rebuild), k = release_factor when x[i] < p, otherwise attack_factor (also on
// equality and NaN), and y[i] = (1 − k) × x[i] + k × p. A factor of 0 follows the input at once,
// one near 1 moves slowly, 1 holds the output.
//
// Non-finite values never become history: a term whose weight is exactly 0 is skipped (so
// factor 1 holds and factor 0 follows even an infinite or NaN sample), an output that would be
// NaN keeps the previous output, and an infinite one is stored as the largest finite value of
// its sign, from which the recursion decays.
template <typename SampleType> class AttackReleaseFilter : public TypedBaseFilter<SampleType>
{
public:
    explicit AttackReleaseFilter(std::int32_t channels);
    ~AttackReleaseFilter() override;

    // [between blocks] Weight of the previous output while the input is not below it. Throws
    // std::out_of_range if a < 0, keeping the old factor; 0 and values above 1 are accepted.
    void set_attack_factor(double a);
    // [between blocks] Weight of the previous output while the input is below it. Throws
    // std::out_of_range if r < 0, keeping the old factor.
    void set_release_factor(double r);
    double attack_factor() const { return attack_factor_; }
    double release_factor() const { return release_factor_; }

protected:
    void compute(std::int64_t frame_count) override;
    // Its recursion as an op: a run of the render plan takes it in order with its neighbours.
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

    double attack_factor_ = 1.0;
    double release_factor_ = 1.0;
};

extern template class AttackReleaseFilter<double>;
} // namespace Zarvo
