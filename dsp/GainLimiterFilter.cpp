#include "GainLimiterFilter.h"

#include "ElementwiseLoops.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

namespace Zarvo
{
namespace
{
constexpr std::int32_t kTableSize = GainLimiterFilter<double>::table_size;

// L = 10 × log10(i ÷ 64) for every index (entry 0 unused); it does not depend on the softness,
// so every filter shares one copy, made by the first filter built.
const double* level_table()
{
    static const std::vector<double> levels = []
    {
        std::vector<double> l(static_cast<std::size_t>(kTableSize), 0.0);
        for (std::int32_t i = 1; i < kTableSize; ++i)
            l[static_cast<std::size_t>(i)] = 10 * std::log10(i * 0.015625);
        return l;
    }();
    return levels.data();
}

// The exponent of entry i: (√(L² + s) + L) ÷ −40, ≤ 0 for every level and softness.
inline __attribute__((always_inline)) double exponent(double level, double s)
{
    return (std::sqrt(level * level + s) + level) / -40;
}

// Exponents whose power of ten falls outside the normal doubles go to std::pow. The fast
// form stays exact down to about -307, so a few ulps of rounding around the bound do not matter.
constexpr double kFastExponentMin = -300.0;

// 10^e for kFastExponentMin ≤ e ≤ 0, within a few ulps, without branches so that a loop of it
// vectorises (other exponents give a meaningless value, never undefined behaviour): e = k ×
// log10(2) + r with |r| ≤ log10(2) ÷ 2, then 10^e = 2^k × exp(r × ln 10), the exponential by its
// Taylor series (degree 13 leaves an error below 1e-17 on that range).
inline __attribute__((always_inline)) double fast_power_of_ten(double e)
{
    constexpr double kLog2Of10 = 0x1.a934f0979a371p+1;
    constexpr double kLog10Of2High = 0x1.34413508p-2; // 30 bits: k × high is exact
    constexpr double kLog10Of2Low = 0x1.f79fef311f12bp-34;
    constexpr double kLn10 = 0x1.26bb1bbb55516p+1;
    constexpr double kRound = 0x1.8p52; // adding it rounds to an integer in the low bits

    const double shifted = e * kLog2Of10 + kRound;
    const double k = shifted - kRound;
    const double u = ((e - k * kLog10Of2High) - k * kLog10Of2Low) * kLn10;
    // Estrin's scheme: a shallow tree instead of one long chain of 13 dependent steps.
    const double u2 = u * u;
    const double u4 = u2 * u2;
    const double u8 = u4 * u4;
    const double q0 = 1.0 + u;
    const double q1 = 1.0 / 2 + u * (1.0 / 6);
    const double q2 = 1.0 / 24 + u * (1.0 / 120);
    const double q3 = 1.0 / 720 + u * (1.0 / 5040);
    const double q4 = 1.0 / 40320 + u * (1.0 / 362880);
    const double q5 = 1.0 / 3628800 + u * (1.0 / 39916800);
    const double q6 = 1.0 / 479001600 + u * (1.0 / 6227020800);
    const double r0 = q0 + u2 * q1;
    const double r1 = q2 + u2 * q3;
    const double r2 = q4 + u2 * q5;
    const double s0 = r0 + u4 * r1;
    const double s1 = r2 + u4 * q6;
    double p = s0 + u8 * s1;
    // 2^k: k sits in the low mantissa bits of `shifted`; move it into the exponent field.
    std::uint64_t shifted_bits, round_bits, p_bits;
    std::memcpy(&shifted_bits, &shifted, sizeof shifted);
    std::memcpy(&round_bits, &kRound, sizeof kRound);
    std::memcpy(&p_bits, &p, sizeof p);
    p_bits += (shifted_bits - round_bits) << 52; // modulo 2^64: k may be negative
    std::memcpy(&p, &p_bits, sizeof p);
    return p;
}

// Entries [begin, end) (begin ≥ 1) by the fast form, one straight loop that vectorises; written
// once, compiled twice below. Every step is one IEEE operation in the same order at any vector
// width, so both copies give the same bits.
inline __attribute__((always_inline)) void
fast_entries(double* table, const double* level, std::int32_t begin, std::int32_t end, double s)
{
    for (std::int32_t i = begin; i < end; ++i)
        table[i] = fast_power_of_ten(exponent(level[i], s));
}

#if defined(__x86_64__)
__attribute__((target("avx2"))) void fast_entries_avx2(double* table, const double* level,
                                                       std::int32_t begin, std::int32_t end,
                                                       double s)
{
    fast_entries(table, level, begin, end, s);
}

// Read once before main, as for the element-wise loops (the OS's saving of the registers
// included); until then the baseline loop runs.
const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
#endif

// Entries [begin, end) of the table for softness s: entry 0 is 1, the others the curve.
void fill_entries(double* table, std::int32_t begin, std::int32_t end, double s)
{
    if (begin == 0)
    {
        table[0] = 1;
        begin = 1;
    }
    if (begin >= end)
        return;
    const double* level = level_table();
#if defined(__x86_64__)
    if (has_avx2)
        fast_entries_avx2(table, level, begin, end, s);
    else
#endif
        fast_entries(table, level, begin, end, s);
    // The exponent falls as the index grows, so the last entry tells whether all were in range.
    if (exponent(level[end - 1], s) >= kFastExponentMin)
        return;
    // A very wide knee (or an infinite or NaN one) takes part of the curve below 10^-300.
    for (std::int32_t i = begin; i < end; ++i)
    {
        const double e = exponent(level[i], s);
        if (!(e >= kFastExponentMin))
            table[i] = std::pow(10.0, e);
    }
}

} // namespace

template <typename SampleType>
GainLimiterFilter<SampleType>::GainLimiterFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(channels, channels)
{
    gain_table_.reserve(static_cast<std::size_t>(table_size));
    slice_generation_.assign(static_cast<std::size_t>(slice_count), 0);
    rebuild_gain_table();
}

template <typename SampleType> GainLimiterFilter<SampleType>::~GainLimiterFilter() = default;

template <typename SampleType> void GainLimiterFilter<SampleType>::set_threshold_factor(double t)
{
    if (t <= 0)
        throw std::out_of_range("Threshold factor must be strictly positive value");
    threshold_reciprocal_ = 1 / t;
}

template <typename SampleType> void GainLimiterFilter<SampleType>::set_softness_factor(double s)
{
    if (s <= 0)
        throw std::out_of_range("Softness factor must be strictly positive value");
    softness_factor_ = s;
    rebuild_gain_table();
}

template <typename SampleType>
void GainLimiterFilter<SampleType>::set_softness_factor_deferred(double s)
{
    if (s <= 0)
        throw std::out_of_range("Softness factor must be strictly positive value");
    if (s == softness_factor_) // the table is (or is becoming) that one already
        return;
    softness_factor_ = s;
    if (++table_generation_ == 0)
    {
        // After 2^32 changes a stale slice could carry the new number: forget them all.
        std::fill(slice_generation_.begin(), slice_generation_.end(), 0u);
        table_generation_ = 1;
    }
    next_stale_slice_ = 0;
}

template <typename SampleType>
const std::vector<SampleType>& GainLimiterFilter<SampleType>::gain_table() const
{
    if (next_stale_slice_ != slice_count)
        finish_table();
    return gain_table_;
}

template <typename SampleType> void GainLimiterFilter<SampleType>::rebuild_gain_table()
{
    static_assert(std::is_same<SampleType, double>::value, "the table is made of doubles");
    gain_table_.resize(static_cast<std::size_t>(table_size));
    fill_entries(gain_table_.data(), 0, table_size, softness_factor_);
    if (++table_generation_ == 0)
        table_generation_ = 1;
    std::fill(slice_generation_.begin(), slice_generation_.end(), table_generation_);
    next_stale_slice_ = slice_count;
}

template <typename SampleType>
void GainLimiterFilter<SampleType>::fill_slice(std::int32_t slice) const
{
    fill_entries(gain_table_.data(), slice * slice_size, (slice + 1) * slice_size,
                 softness_factor_);
    slice_generation_[static_cast<std::size_t>(slice)] = table_generation_;
}

template <typename SampleType> void GainLimiterFilter<SampleType>::finish_table() const
{
    const std::uint32_t current = table_generation_;
    for (std::int32_t slice = next_stale_slice_; slice < slice_count; ++slice)
    {
        if (slice_generation_[static_cast<std::size_t>(slice)] != current)
            fill_slice(slice);
    }
    next_stale_slice_ = slice_count;
}

template <typename SampleType>
void GainLimiterFilter<SampleType>::compute_deferred(std::int64_t frame_count)
{
    const SampleType scale = static_cast<SampleType>(threshold_reciprocal_);
    const SampleType* table = gain_table_.data();
    const std::uint32_t* generation = slice_generation_.data();
    const std::uint32_t current = table_generation_;
    for (std::int32_t c = 0; c < this->output_port_count(); ++c)
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        for (std::int64_t i = 0; i < frame_count; ++i)
        {
            const std::int32_t j = detail::gain_table_index(in[i], scale);
            if (generation[j / slice_size] != current)
                fill_slice(j / slice_size);
            out[i] = table[j];
        }
    }
    // A few stale slices more, in order, so that the table is soon complete again and blocks
    // go back to the plain lookup.
    std::int32_t slice = next_stale_slice_;
    for (std::int32_t budget = extra_slices(frame_count); slice < slice_count && budget > 0;
         ++slice)
    {
        if (generation[slice] != current)
        {
            fill_slice(slice);
            --budget;
        }
    }
    next_stale_slice_ = slice;
}

template <typename SampleType> void GainLimiterFilter<SampleType>::compute(std::int64_t frame_count)
{
    if (next_stale_slice_ != slice_count)
    {
        compute_deferred(frame_count);
        return;
    }
    const SampleType scale = static_cast<SampleType>(threshold_reciprocal_);
    const SampleType* table = gain_table_.data();
    for (std::int32_t c = 0; c < this->output_port_count(); ++c)
        detail::lookup_gains(this->input_data[static_cast<std::size_t>(c)],
                             this->output_data[static_cast<std::size_t>(c)], frame_count, scale,
                             table);
}

template <typename SampleType>
bool GainLimiterFilter<SampleType>::fused_ops(std::vector<detail::FusedOp>& ops)
{
    // A lookup while the table is complete (the table never moves: sized once, in the
    // constructor); while slices are stale the filter computes on its own.
    for (std::size_t c = 0; c < this->output_data.size(); ++c)
    {
        detail::FusedOp op{detail::FusedOp::kLookup};
        op.a = this->input_data[c];
        op.out = this->output_data[c];
        op.setting = &threshold_reciprocal_;
        op.table = gain_table_.data();
        op.table_stale = &next_stale_slice_;
        op.table_fresh = slice_count;
        ops.push_back(op);
    }
    return true;
}

template class GainLimiterFilter<double>;
} // namespace Zarvo
