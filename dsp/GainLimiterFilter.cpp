#include "GainLimiterFilter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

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

// The entry a sample reads: trunc(x × scale × 64), which is 0 to 131071 exactly inside the
// table's range; negative, NaN (it fails both tests) and too large indices read the last entry.
template <typename SampleType> inline std::int32_t table_index(SampleType x, SampleType scale)
{
    const SampleType index = (scale * x) * 64;
    const SampleType safe = (index > -1 && index < kTableSize) ? index : kTableSize - 1;
    return static_cast<std::int32_t>(safe);
}

#if defined(__SSE2__) && defined(__x86_64__)
// The lookup two samples at a time, without branches: the index is clamped to -1 to 131071
// (minpd yields its second operand for NaN) before truncation, and the 17-bit mask turns -1
// into the last index. Gives the same entries as the scalar loop. Returns the frames done.
std::int64_t lookup_pairs(const double* in, double* out, std::int64_t frame_count, double scale,
                          const double* table)
{
    const __m128d factor = _mm_set1_pd(scale);
    const __m128d steps = _mm_set1_pd(64.0);
    const __m128d last = _mm_set1_pd(kTableSize - 1);
    const __m128d below_first = _mm_set1_pd(-1.0);
    const __m128i index_mask = _mm_set1_epi32(kTableSize - 1);
    std::int64_t i = 0;
    for (; i + 2 <= frame_count; i += 2)
    {
        __m128d index = _mm_mul_pd(_mm_mul_pd(factor, _mm_loadu_pd(in + i)), steps);
        index = _mm_max_pd(_mm_min_pd(index, last), below_first);
        const __m128i j = _mm_and_si128(_mm_cvttpd_epi32(index), index_mask);
        const std::uint64_t both = static_cast<std::uint64_t>(_mm_cvtsi128_si64(j));
        const __m128d low = _mm_load_sd(table + static_cast<std::uint32_t>(both));
        _mm_storeu_pd(out + i, _mm_loadh_pd(low, table + (both >> 32)));
    }
    return i;
}

// The same four samples at a time: the indices by AVX, the four entries by plain loads (a
// gather is slower on the processors measured). Same entries as the scalar loop.
__attribute__((target("avx2"))) std::int64_t lookup_quads(const double* in, double* out,
                                                          std::int64_t frame_count, double scale,
                                                          const double* table)
{
    const __m256d factor = _mm256_set1_pd(scale);
    const __m256d steps = _mm256_set1_pd(64.0);
    const __m256d last = _mm256_set1_pd(kTableSize - 1);
    const __m256d below_first = _mm256_set1_pd(-1.0);
    const __m128i index_mask = _mm_set1_epi32(kTableSize - 1);
    std::int64_t i = 0;
    for (; i + 4 <= frame_count; i += 4)
    {
        __m256d index = _mm256_mul_pd(_mm256_mul_pd(factor, _mm256_loadu_pd(in + i)), steps);
        index = _mm256_max_pd(_mm256_min_pd(index, last), below_first);
        const __m128i j = _mm_and_si128(_mm256_cvttpd_epi32(index), index_mask);
        const std::uint64_t low = static_cast<std::uint64_t>(_mm_cvtsi128_si64(j));
        const std::uint64_t high = static_cast<std::uint64_t>(_mm_extract_epi64(j, 1));
        const __m128d first =
            _mm_loadh_pd(_mm_load_sd(table + static_cast<std::uint32_t>(low)), table + (low >> 32));
        const __m128d second = _mm_loadh_pd(_mm_load_sd(table + static_cast<std::uint32_t>(high)),
                                            table + (high >> 32));
        _mm256_storeu_pd(out + i, _mm256_insertf128_pd(_mm256_castpd128_pd256(first), second, 1));
    }
    return i;
}

std::int64_t lookup_vectors(const double* in, double* out, std::int64_t frame_count, double scale,
                            const double* table)
{
    if (has_avx2)
        return lookup_quads(in, out, frame_count, scale, table);
    return lookup_pairs(in, out, frame_count, scale, table);
}
#endif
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
            const std::int32_t j = table_index(in[i], scale);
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
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        std::int64_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
        if constexpr (std::is_same<SampleType, double>::value)
            i = lookup_vectors(in, out, frame_count, scale, table);
#endif
        for (; i < frame_count; ++i)
            out[i] = table[table_index(in[i], scale)];
    }
}

template class GainLimiterFilter<double>;
} // namespace Zarvo
