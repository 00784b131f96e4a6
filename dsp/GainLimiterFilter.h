#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// The limiter's static curve: reads a power (input port c) and writes the amplitude gain that
// brings that power down to the threshold, with a soft knee (output port c).
//
// Table entry i (0 to 131071) is the gain for a power of i ÷ 64 times the threshold factor:
// with L = 10 × log10(i ÷ 64), the level above the threshold in dB, and s the softness factor
// (the knee width in squared dB), entry i = 10^((√(L² + s) + L) ÷ −40) and entry 0 = 1. Each
// sample reads entry trunc(x × 64 ÷ threshold); negative, NaN and too large indices (2048 times
// the threshold or more) read the last entry.
template <typename SampleType> class GainLimiterFilter : public TypedBaseFilter<SampleType>
{
public:
    static constexpr std::int32_t table_size = 0x20000;

    explicit GainLimiterFilter(std::int32_t channels);
    ~GainLimiterFilter() override;

    // [between blocks] t is a power (the input's units). Throws std::out_of_range if t ≤ 0,
    // keeping the old threshold. The table does not depend on it.
    void set_threshold_factor(double t);
    // [between blocks] Throws std::out_of_range if s ≤ 0, keeping the old factor and table;
    // otherwise rebuilds the table in place (no allocation).
    void set_softness_factor(double s);
    double softness_factor() const { return softness_factor_; }
    double threshold_reciprocal() const { return threshold_reciprocal_; }
    const std::vector<SampleType>& gain_table() const { return gain_table_; }

    // Recomputes every entry from the softness factor.
    void rebuild_gain_table();

protected:
    void compute(std::int64_t frame_count) override;

    double threshold_reciprocal_ = 1.0;
    double softness_factor_ = 0.0001;
    std::vector<SampleType> gain_table_;
};

extern template class GainLimiterFilter<double>;
} // namespace Zarvo
