#include "GainLimiterFilter.h"

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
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
double exponent(double level, double s)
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
double fast_power_of_ten(double e)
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
#endif
} // namespace

template <typename SampleType>
GainLimiterFilter<SampleType>::GainLimiterFilter(std::int32_t channels)
    : TypedBaseFilter<SampleType>(channels, channels)
{
    gain_table_.reserve(static_cast<std::size_t>(table_size));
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

template <typename SampleType> void GainLimiterFilter<SampleType>::rebuild_gain_table()
{
    const double s = softness_factor_;
    const double* level = level_table();
    gain_table_.resize(static_cast<std::size_t>(table_size));
    SampleType* table = gain_table_.data();
    table[0] = 1;
    // Two straight passes, exponents first and then their powers in place: each vectorises and
    // keeps its chain of dependent steps short, which is faster than one long one.
    for (std::int32_t i = 1; i < table_size; ++i)
        table[i] = static_cast<SampleType>(exponent(level[i], s));
    for (std::int32_t i = 1; i < table_size; ++i)
        table[i] = static_cast<SampleType>(fast_power_of_ten(static_cast<double>(table[i])));
    // The exponent falls as the index grows, so the last entry tells whether all were in range.
    if (exponent(level[table_size - 1], s) >= kFastExponentMin)
        return;
    // A very wide knee (or an infinite or NaN one) takes part of the curve below 10^-300.
    for (std::int32_t i = 1; i < table_size; ++i)
    {
        const double e = exponent(level[i], s);
        if (!(e >= kFastExponentMin))
            table[i] = static_cast<SampleType>(std::pow(10.0, e));
    }
}

template <typename SampleType> void GainLimiterFilter<SampleType>::compute(std::int64_t frame_count)
{
    const SampleType scale = static_cast<SampleType>(threshold_reciprocal_);
    const SampleType* table = gain_table_.data();
    for (std::int32_t c = 0; c < this->output_port_count(); ++c)
    {
        const SampleType* in = this->input_data[static_cast<std::size_t>(c)];
        SampleType* out = this->output_data[static_cast<std::size_t>(c)];
        std::int64_t i = 0;
#if defined(__SSE2__) && defined(__x86_64__)
        if constexpr (std::is_same<SampleType, double>::value)
            i = lookup_pairs(in, out, frame_count, scale, table);
#endif
        for (; i < frame_count; ++i)
        {
            const SampleType index = (scale * in[i]) * 64;
            // Truncation gives 0 to 131071 exactly inside this range; NaN fails both tests.
            const SampleType safe = (index > -1 && index < table_size) ? index : table_size - 1;
            out[i] = table[static_cast<std::int32_t>(safe)];
        }
    }
}

template class GainLimiterFilter<double>;
} // namespace Zarvo
