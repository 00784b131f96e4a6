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
//
// A softness change either rebuilds the whole table at once (set_softness_factor) or, for the
// audio path, only marks it stale (set_softness_factor_deferred): the table is then brought up to
// date in slices of 64 entries, each slice just before a block first reads it, and the rest a
// few slices per block afterwards. Either way every sample reads the entry a complete rebuild
// gives, bit for bit.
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
    // [between blocks] The same change in constant time, nothing recomputed yet: the blocks
    // that follow recompute the slices they read and a few more each (no allocation either).
    void set_softness_factor_deferred(double s);
    double softness_factor() const { return softness_factor_; }
    double threshold_reciprocal() const { return threshold_reciprocal_; }
    // [between blocks] The complete table for the current softness factor; finishes a deferred
    // change first (so it writes the table: not while another thread renders).
    const std::vector<SampleType>& gain_table() const;
    // Whether every entry is up to date (false for a while after a deferred change).
    bool gain_table_complete() const { return next_stale_slice_ == slice_count; }

    // Recomputes every entry from the softness factor.
    void rebuild_gain_table();

    // Entries per slice of a deferred change. Beyond the slices it reads, a block of n frames
    // recomputes 8 + n ÷ 16 more: after a change, 32-frame blocks complete the table in about 200.
    static constexpr std::int32_t slice_size = 64;
    static std::int32_t extra_slices(std::int64_t frame_count)
    {
        return static_cast<std::int32_t>(8 + (frame_count < table_size ? frame_count : table_size) /
                                                 16);
    }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

    double threshold_reciprocal_ = 1.0;
    double softness_factor_ = 0.0001;
    // Entries of slices whose generation differs from table_generation_ are stale. Mutable:
    // reading the table finishes it.
    mutable std::vector<SampleType> gain_table_;

private:
    static constexpr std::int32_t slice_count = table_size / slice_size;

    // The lookup of a block while some slices are stale.
    void compute_deferred(std::int64_t frame_count);
    void fill_slice(std::int32_t slice) const;
    void finish_table() const;

    mutable std::vector<std::uint32_t> slice_generation_;
    std::uint32_t table_generation_ = 1;
    // Slices below it have been brought up to date after the last deferred change; slice_count
    // when the table is complete.
    mutable std::int32_t next_stale_slice_ = slice_count;
};

extern template class GainLimiterFilter<double>;
} // namespace Zarvo
