#include "CeilingLimiter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <type_traits>

#if defined(__x86_64__) || defined(__i386__)
#define ZARVO_CEILING_AVX __attribute__((target("avx")))
#else
#define ZARVO_CEILING_AVX
#endif

namespace Zarvo
{
namespace
{
constexpr double kLowestRate = 1;
constexpr double kHighestRate = 768000;
// The true-peak detector interpolates at quarter samples in two half-band stages: the points
// halfway between samples from kMidPairs symmetric pairs of samples (a long windowed sinc whose
// passband reaches near Nyquist), then the quarter points from the samples and the halfway points
// with kQuarterPairs pairs (the doubled stream leaves a wide transition band, so few taps do).
constexpr int kMidPairs = 24;
constexpr int kQuarterPairs = 4;
constexpr int kMidSlack = 8; // the halfway points run in whole vectors of 8
constexpr int kGroup = 64;   // samples the detector skips or runs together
constexpr double kHoldMs = 20;
constexpr double kReleaseMs = 60;
constexpr double kCrossfadeMs = 5;
constexpr double kCeilingRampMs = 10;
// A peak asking for no more than this much above the held gain keeps the hold going, so that
// peaks of one steady tone that differ only by where the samples fall do not start a release.
constexpr double kHoldTolerance = 1.003;
// Above the interpolated peaks: for the interpolators' passband ripple and what leaks through
// their stop bands (a few thousandths at most), for what the parabolas through the quarter points
// still miss (tones near Nyquist), and for the gain's own movement.
constexpr float kTruePeakMargin = 1.0035f;

double clamp_rate(double sampleRate)
{
    return std::min(std::max(sampleRate, kLowestRate), kHighestRate);
}

// Whole samples in ms milliseconds at the rate, at least 1.
int samples_in(double ms, double sampleRate)
{
    return std::max(1, static_cast<int>(std::floor(ms * 0.001 * clamp_rate(sampleRate))));
}

// The lookahead window: the largest power of two L with L − 1 ≤ 1 ms of samples, at least 2.
// A power of two lets the sliding minimum and the moving average run as passes of pairwise
// operations over the block (two levels to a pass where both fit), which vectorise and, for the
// sum, lose nothing to drift.
int window_length(double sampleRate)
{
    const int most = samples_in(1.0, sampleRate) + 1;
    int length = 2;
    while (length * 2 <= most)
        length *= 2;
    return length;
}

// The halfway interpolator's pairs at a rate: kMidPairs where the 1.5 ms budget has room for
// them, fewer at low rates, 0 (no detector: true peak acts as sample peak) below 2.
int mid_pairs(double sampleRate)
{
    const int room = samples_in(1.5, sampleRate) - (window_length(sampleRate) - 1);
    const int pairs = std::min(kMidPairs, room - 2);
    return pairs >= 2 ? pairs : 0;
}

// Samples the true-peak detector looks ahead: the halfway points' reach and the two samples the
// quarter points and the refinement look past it.
int detector_reach(double sampleRate)
{
    const int pairs = mid_pairs(sampleRate);
    return pairs > 0 ? pairs + 2 : 0;
}

// The largest float not above x (x positive and finite): a ceiling the float output can hold
// exactly, so that narrowing a clamped sample cannot round it over.
double float_floor(double x)
{
    float f = static_cast<float>(x);
    if (static_cast<double>(f) > x)
        f = std::nextafter(f, 0.0f);
    return static_cast<double>(f);
}

double bessel_i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40; ++k)
    {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// The halfway point's taps of a half-band interpolator with `pairs` pairs, Kaiser-windowed sinc
// (window parameter beta), scaled to pass DC unchanged: taps[k] weighs the samples k + ½ on
// either side of the point, nearest first.
void half_band_taps(int pairs, double beta, float* taps)
{
    const double pi = std::acos(-1.0);
    double values[kMidPairs];
    double sum = 0;
    for (int k = 0; k < pairs; ++k)
    {
        const double t = k + 0.5;
        const double ratio = t / (pairs + 0.5);
        values[k] = std::sin(pi * t) / (pi * t) * bessel_i0(beta * std::sqrt(1 - ratio * ratio)) /
                    bessel_i0(beta);
        sum += 2 * values[k];
    }
    for (int k = 0; k < pairs; ++k)
        taps[k] = static_cast<float>(values[k] / sum);
}

// max(a, b) with a comparison that raises no flag, so that loops of it vectorise.
inline __attribute__((always_inline)) float larger(float a, float b)
{
    return std::isless(a, b) ? b : a;
}

// At a local maximum b of |z| between a and c, a bound on the vertex of the parabola through the
// three: the rise (c − a)² / (8 (2b − a − c)) is at most |c − a| / 8, since 2b − a − c ≥ |c − a|
// there. Equal where the peak lies halfway to a neighbour, above the vertex by at most 0.16 dB of
// a tone at Nyquist and by under 0.01 dB below a quarter of the rate, and no division.
inline __attribute__((always_inline)) float refined(float a, float b, float c)
{
    a = std::fabs(a);
    b = std::fabs(b);
    c = std::fabs(c);
    const float rise = std::fabs(c - a) * 0.125f;
    return std::isless(b, larger(a, c)) ? b : b + rise;
}

constexpr int kWeightReach = kMidPairs + 4;
constexpr int kWeightCount = 2 * kWeightReach + 1;

// The weights of the samples x[−reach .. reach] in one detected point after x[0]: point 0 the
// halfway point, 1 and 2 the quarter points at x[0] + ¼ and + ¾ (each a fixed weighted sum of
// samples).
void point_weights(int point, int pairs, const float* mid_taps, const float* quarter_taps,
                   double* weights)
{
    std::fill(weights, weights + kWeightCount, 0.0);
    // s[j] of the doubled stream: s[2i] = x[i], s[2i + 1] the halfway point after x[i].
    auto add_stream = [&](int j, double w)
    {
        const int i = j >= 0 ? j / 2 : (j - 1) / 2;
        if (j % 2 == 0)
            weights[kWeightReach + i] += w;
        else
            for (int k = 0; k < pairs; ++k)
            {
                const double h = static_cast<double>(mid_taps[k]);
                weights[kWeightReach + i - k] += w * h;
                weights[kWeightReach + i + 1 + k] += w * h;
            }
    };
    if (point == 0)
        add_stream(1, 1);
    else
        for (int k = 0; k < kQuarterPairs; ++k) // the quarter points after s[0], s[1]
        {
            const double d = static_cast<double>(quarter_taps[k]);
            add_stream(point - 1 - k, d);
            add_stream(point + k, d);
        }
}

// Bounds on what the detector can find around a sample, each per unit of the samples it reads.
struct PeakBounds
{
    // The most a detected peak can be per unit of the largest sample read: the largest sum of
    // |weights| of a point, a rise of at most an eighth above it, the margin, and room for the
    // floats' rounding. 1 without a detector.
    double peak = 1;
    // A tighter bound for smooth material: a detected peak is at most
    // near · (largest |x|) + curve · (largest |x[j − 1] − 2 x[j] + x[j + 1]|) over the samples
    // read, since each point is the straight line through its two samples plus a weighted sum
    // of the second differences (its weights add up to 1 and balance about the point).
    double near = 1;
    double curve = 0;
};

PeakBounds detector_bounds(int pairs, const float* mid_taps, const float* quarter_taps)
{
    PeakBounds b;
    if (pairs == 0)
        return b;
    const double positions[3] = {0.5, 0.25, 0.75};
    double most = 1, straight = 1, curve = 0;
    for (int point = 0; point < 3; ++point)
    {
        double weights[kWeightCount];
        point_weights(point, pairs, mid_taps, quarter_taps, weights);
        double sum = 0;
        for (double w : weights)
            sum += std::fabs(w);
        most = std::max(most, sum);
        // Take the straight line out, then sum twice: Σ D_j x_j = C1_hi x_hi − C2_(hi−1) d_(hi−1)
        // + Σ C2_j (x_j − 2 x_(j+1) + x_(j+2)), with C1, C2 the running sums of D and C1 and the
        // first two terms what the floats' taps leave of the exact balance.
        weights[kWeightReach] -= 1 - positions[point];
        weights[kWeightReach + 1] -= positions[point];
        double c1 = 0, c2 = 0, second = 0;
        for (int j = 0; j + 1 < kWeightCount; ++j)
        {
            c1 += weights[j];
            c2 += c1;
            second += std::fabs(c2);
        }
        c1 += weights[kWeightCount - 1];
        straight = std::max(straight, 1 + std::fabs(c1) + 2 * std::fabs(c2));
        curve = std::max(curve, second);
    }
    const double rise = 1.125 * static_cast<double>(kTruePeakMargin) * 1.0001;
    b.peak = most * rise;
    // Computed in float from float sums: a little more room.
    b.near = straight * rise * 1.001;
    b.curve = curve * rise * 1.001;
    return b;
}

// Scratch of one detector call, each array with room for a block and the values around it.
struct DetectorArrays
{
    float* mid;  // mid[i]: halfway after x[i], i from −3
    float* q1;   // at x[i] + ¼, i from −1
    float* q3;   // at x[i] + ¾, i from −1
    float* side; // the largest refined point after x[i] within a sample, i from −1
};

// Eight floats, one AVX register (two SSE ones in the baseline build): the halfway points keep
// their running sums in registers across all pairs of taps.
typedef float Float8 __attribute__((vector_size(32)));

// Σ over the pairs of h[k] · (x[i − k] + x[i + 1 + k]) for `Lanes` vectors of outputs from out;
// summed in the order of k, as the scalar tail does.
template <int Lanes>
inline __attribute__((always_inline)) void mid_vectors(const float* __restrict x,
                                                       const float* __restrict taps, int pairs,
                                                       float* __restrict out)
{
    Float8 sum[Lanes];
    Float8 before, after; // unaligned loads through memcpy
    for (int l = 0; l < Lanes; ++l)
    {
        std::memcpy(&before, x + 8 * l, sizeof before);
        std::memcpy(&after, x + 8 * l + 1, sizeof after);
        sum[l] = taps[0] * (before + after);
    }
    for (int k = 1; k < pairs; ++k)
    {
        const float h = taps[k];
        for (int l = 0; l < Lanes; ++l)
        {
            std::memcpy(&before, x + 8 * l - k, sizeof before);
            std::memcpy(&after, x + 8 * l + 1 + k, sizeof after);
            sum[l] += h * (before + after);
        }
    }
    std::memcpy(out, sum, sizeof sum);
}

// The detector's steps, each over arrays that do not overlap. mid[i] (i from −3 to count + 1) is
// the halfway point after x[i]: 32 at a time, then 8, up to 7 more than needed (x has room for
// the samples they read, and mid for them).
inline __attribute__((always_inline)) void mid_loop(const float* __restrict x,
                                                    const float* __restrict taps, int pairs,
                                                    int count, float* __restrict mid)
{
    const float* const xm = x - 3;
    float* const out = mid - 3;
    const int n = count + 5;
    int i = 0;
    for (; i + 32 <= n; i += 32)
        mid_vectors<4>(xm + i, taps, pairs, out + i);
    for (; i < n; i += 8)
        mid_vectors<1>(xm + i, taps, pairs, out + i);
}

// The doubled stream s: s[2i] = x[i], s[2i + 1] = m[i]; the quarter point after s[j] is
// Σ d[k] · (s[j − k] + s[j + 1 + k]). q1[i] and q3[i] (i from −1) are at x[i] + ¼ and + ¾.
inline __attribute__((always_inline)) void quarter_loop(const float* __restrict x,
                                                        const float* __restrict m,
                                                        const float* __restrict d, int count,
                                                        float* __restrict q1, float* __restrict q3)
{
    const float d0 = d[0], d1 = d[1], d2 = d[2], d3 = d[3];
    for (int i = -1; i < count; ++i)
    {
        q1[i] = d0 * (x[i] + m[i]) + d1 * (m[i - 1] + x[i + 1]) + d2 * (x[i - 1] + m[i + 1]) +
                d3 * (m[i - 2] + x[i + 2]);
        q3[i] = d0 * (m[i] + x[i + 1]) + d1 * (x[i] + m[i + 1]) + d2 * (m[i - 1] + x[i + 2]) +
                d3 * (x[i - 1] + m[i + 2]);
    }
}

// side[i] (i from −1): the largest refined point after x[i] within a sample.
inline __attribute__((always_inline)) void
side_loop(const float* __restrict x, const float* __restrict q1, const float* __restrict m,
          const float* __restrict q3, int count, float* __restrict side)
{
    for (int i = -1; i < count; ++i)
        side[i] = larger(larger(refined(x[i], q1[i], m[i]), refined(q1[i], m[i], q3[i])),
                         refined(m[i], q3[i], x[i + 1]));
}

// peak[i]: the largest refined point within a sample of x[i] (its own and the three quarter
// points on either side), with the margin.
inline __attribute__((always_inline)) void
peak_loop(const float* __restrict x, const float* __restrict q1, const float* __restrict q3,
          const float* __restrict side, int count, float* __restrict peak)
{
    for (int i = 0; i < count; ++i)
    {
        const float own = refined(q3[i - 1], x[i], q1[i]);
        peak[i] = larger(larger(own, side[i]), side[i - 1]) * kTruePeakMargin;
    }
}

// One block of the detector. x[i] (i from −pairs − 2 to count + pairs + 1) are the samples.
inline __attribute__((always_inline)) void detect_loop(const float* x, const float* mid_taps,
                                                       const float* quarter_taps, int pairs,
                                                       int count, const DetectorArrays& a,
                                                       float* peak)
{
    mid_loop(x, mid_taps, pairs, count, a.mid);
    quarter_loop(x, a.mid, quarter_taps, count, a.q1, a.q3);
    side_loop(x, a.q1, a.mid, a.q3, count, a.side);
    peak_loop(x, a.q1, a.q3, a.side, count, peak);
}

// The gain path's element-wise loops, written once; each entry point below gets its own inlined
// copy, compiled for its instruction set (the same operations in the same order, so the same bits).
// Gains are floats: 8 to a vector, and their rounding (6e-8) is far below anything audible.

// out[i] = min(in[i], in[i + step]) and out[i] = in[i] + in[i + step], i < n; with `twice`, the
// next pass (step × 2) over that as well, in one: the same values in the same order, one store.
inline __attribute__((always_inline)) void
min_pass_loop(const float* __restrict in, float* __restrict out, int step, bool twice, int n)
{
    if (twice)
        for (int i = 0; i < n; ++i)
            out[i] = std::min(std::min(in[i], in[i + step]),
                              std::min(in[i + 2 * step], in[i + 3 * step]));
    else
        for (int i = 0; i < n; ++i)
            out[i] = std::min(in[i], in[i + step]);
}

inline __attribute__((always_inline)) void
sum_pass_loop(const float* __restrict in, float* __restrict out, int step, bool twice, int n)
{
    if (twice)
        for (int i = 0; i < n; ++i)
            out[i] = (in[i] + in[i + step]) + (in[i + 2 * step] + in[i + 3 * step]);
    else
        for (int i = 0; i < n; ++i)
            out[i] = in[i] + in[i + step];
}

// A detected peak, or a sample's magnitude as a float (sample peak).
inline __attribute__((always_inline)) float peak_of(float peak)
{
    return peak;
}
inline __attribute__((always_inline)) float peak_of(double sample)
{
    return static_cast<float>(std::fabs(sample));
}

// The gain each sample needs, ceiling ÷ peak, at most 1; the ceiling is a float value.
template <typename Peak>
inline __attribute__((always_inline)) void
need_loop(const Peak* __restrict peak, const double* __restrict ceiling, int n,
          float* __restrict need, float* __restrict bound)
{
    for (int i = 0; i < n; ++i)
    {
        const float c = static_cast<float>(ceiling[i]);
        need[i] = c / std::max(peak_of(peak[i]), c);
        bound[i] = c;
    }
}

// The samples as floats for the detector, with what no ceiling can see flushed to 0, which
// keeps denormals out of the interpolation.

// out[j] = x[j] − 2 x[j + 1] + x[j + 2], the second difference about x[j + 1].
inline __attribute__((always_inline)) void second_loop(const float* __restrict x, int n,
                                                       float* __restrict out)
{
    for (int j = 0; j < n; ++j)
        out[j] = x[j] - 2 * x[j + 1] + x[j + 2];
}

inline __attribute__((always_inline)) void narrow_loop(const double* __restrict in, int n,
                                                       float* __restrict out)
{
    for (int i = 0; i < n; ++i)
    {
        const float v = static_cast<float>(in[i]);
        out[i] = std::isless(std::fabs(v), 1e-20f) ? 0.0f : v;
    }
}

// Reductions keep 8 running values side by side in one vector, so that no loop waits on one
// value; each ends with the lanes and a scalar tail.
typedef int Int8 __attribute__((vector_size(32)));

// The least of a[0 .. n), n ≥ 1.
inline __attribute__((always_inline)) float least_loop(const float* __restrict a, int n)
{
    Float8 lanes = {a[0], a[0], a[0], a[0], a[0], a[0], a[0], a[0]};
    Float8 v;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        std::memcpy(&v, a + i, sizeof v);
        lanes = v < lanes ? v : lanes;
    }
    float least = a[0];
    for (int l = 0; l < 8; ++l)
        least = std::min(least, lanes[l]);
    for (; i < n; ++i)
        least = std::min(least, a[i]);
    return least;
}

// The largest magnitude in a[0 .. n), from the largest and the least value.
inline __attribute__((always_inline)) float largest_loop(const float* __restrict a, int n)
{
    Float8 high = {}, low = {};
    Float8 v;
    int i = 0;
    for (; i + 8 <= n; i += 8)
    {
        std::memcpy(&v, a + i, sizeof v);
        high = high < v ? v : high;
        low = v < low ? v : low;
    }
    float largest = 0;
    for (int l = 0; l < 8; ++l)
        largest = larger(largest, larger(high[l], -low[l]));
    for (; i < n; ++i)
        largest = larger(largest, std::fabs(a[i]));
    return largest;
}

// The last i with a[i] ≤ level and a[i] < 1 (a window asking for a reduction that keeps the
// hold going), −1 for none.
inline __attribute__((always_inline)) int last_hold_loop(const float* __restrict a, int n,
                                                         float level)
{
    Int8 last = {-1, -1, -1, -1, -1, -1, -1, -1};
    Int8 index = {0, 1, 2, 3, 4, 5, 6, 7};
    Float8 v;
    int i = 0;
    for (; i + 8 <= n; i += 8, index += 8)
    {
        std::memcpy(&v, a + i, sizeof v);
        last = ((v <= level) & (v < 1.0f)) ? index : last;
    }
    int found = -1;
    for (int l = 0; l < 8; ++l)
        found = std::max(found, last[l]);
    for (; i < n; ++i)
        found = std::islessequal(a[i], level) && std::isless(a[i], 1.0f) ? i : found;
    return found;
}

// A held run whose gain some window undercuts: held[j] = e = min(e, a[j]) in turn; returns the
// last j whose window asks for a reduction within the tolerance of the gain before it (a[j] ≤
// e · tolerance, a[j] < 1), −1 for none, and leaves the gain in *gain. Eight at a time: where
// none of the eight undercuts the gain, it stays, and they are tested side by side.
inline __attribute__((always_inline)) int hold_run_loop(const float* __restrict a, int n,
                                                        float tolerance, float* gain,
                                                        float* __restrict held)
{
    float e = *gain;
    int last = -1;
    int j = 0;
    for (; j + 8 <= n; j += 8)
    {
        const float* const b = a + j;
        const float least = std::min(std::min(std::min(b[0], b[1]), std::min(b[2], b[3])),
                                     std::min(std::min(b[4], b[5]), std::min(b[6], b[7])));
        if (least >= e)
        {
            const float level = e * tolerance;
            for (int l = 0; l < 8; ++l)
            {
                held[j + l] = e;
                last = b[l] <= level && b[l] < 1 ? j + l : last;
            }
            continue;
        }
        for (int l = 0; l < 8; ++l)
        {
            last = b[l] <= e * tolerance && b[l] < 1 ? j + l : last;
            e = std::min(e, b[l]);
            held[j + l] = e;
        }
    }
    for (; j < n; ++j)
    {
        last = a[j] <= e * tolerance && a[j] < 1 ? j : last;
        e = std::min(e, a[j]);
        held[j] = e;
    }
    *gain = e;
    return last;
}

// A release from gain 1 − distance: held[i] = 1 − distance · falls[i + 1] (falls[k] the release
// factor to the k-th power); returns the first i whose window asks for a reduction within the
// hold tolerance of that gain (a[i] ≤ held[i] · tolerance, a[i] < 1), n for none.
inline __attribute__((always_inline)) int release_loop(const float* __restrict a,
                                                       const float* __restrict falls,
                                                       float distance, float tolerance, int n,
                                                       float* __restrict held)
{
    int first = n;
    for (int i = 0; i < n; ++i)
    {
        const float g = 1 - distance * falls[i + 1];
        held[i] = g;
        const int asks = static_cast<int>(std::islessequal(a[i], g * tolerance)) &
                         static_cast<int>(std::isless(a[i], 1.0f));
        first = std::min(first, asks ? i : n);
    }
    return first;
}

// out[i] = the delayed sample times the mean gain, clamped to its ceiling.
inline __attribute__((always_inline)) void output_loop(const float* __restrict sum, float scale,
                                                       const double* __restrict delayed,
                                                       const float* __restrict bound, int n,
                                                       double* __restrict out)
{
    for (int i = 0; i < n; ++i)
    {
        const double g = static_cast<double>(sum[i] * scale);
        const double c = static_cast<double>(bound[i]);
        out[i] = std::min(std::max(g * delayed[i], -c), c);
    }
}

// One function table per instruction set.
struct Kernels
{
    void (*detect)(const float*, const float*, const float*, int, int, const DetectorArrays&,
                   float*);
    void (*min_pass)(const float*, float*, int, bool, int);
    void (*sum_pass)(const float*, float*, int, bool, int);
    void (*need)(const float*, const double*, int, float*, float*);
    void (*sample_need)(const double*, const double*, int, float*, float*);
    void (*narrow)(const double*, int, float*);
    void (*second)(const float*, int, float*);
    float (*least)(const float*, int);
    float (*largest)(const float*, int);
    int (*last_hold)(const float*, int, float);
    int (*hold_run)(const float*, int, float, float*, float*);
    int (*release)(const float*, const float*, float, float, int, float*);
    void (*output)(const float*, float, const double*, const float*, int, double*);
};

namespace plain
{
void detect(const float* x, const float* mid_taps, const float* quarter_taps, int pairs, int count,
            const DetectorArrays& a, float* peak)
{
    detect_loop(x, mid_taps, quarter_taps, pairs, count, a, peak);
}
void min_pass(const float* in, float* out, int step, bool twice, int n)
{
    min_pass_loop(in, out, step, twice, n);
}
void sum_pass(const float* in, float* out, int step, bool twice, int n)
{
    sum_pass_loop(in, out, step, twice, n);
}
void need(const float* peak, const double* ceiling, int n, float* out, float* bound)
{
    need_loop(peak, ceiling, n, out, bound);
}
void sample_need(const double* in, const double* ceiling, int n, float* out, float* bound)
{
    need_loop(in, ceiling, n, out, bound);
}
void narrow(const double* in, int n, float* out)
{
    narrow_loop(in, n, out);
}
void second(const float* x, int n, float* out)
{
    second_loop(x, n, out);
}
float least(const float* a, int n)
{
    return least_loop(a, n);
}
float largest(const float* a, int n)
{
    return largest_loop(a, n);
}
int last_hold(const float* a, int n, float level)
{
    return last_hold_loop(a, n, level);
}
int hold_run(const float* a, int n, float tolerance, float* gain, float* held)
{
    return hold_run_loop(a, n, tolerance, gain, held);
}
int release(const float* a, const float* falls, float distance, float tolerance, int n, float* held)
{
    return release_loop(a, falls, distance, tolerance, n, held);
}
void output(const float* sum, float scale, const double* delayed, const float* bound, int n,
            double* out)
{
    output_loop(sum, scale, delayed, bound, n, out);
}
} // namespace plain

namespace avx
{
ZARVO_CEILING_AVX void detect(const float* x, const float* mid_taps, const float* quarter_taps,
                              int pairs, int count, const DetectorArrays& a, float* peak)
{
    detect_loop(x, mid_taps, quarter_taps, pairs, count, a, peak);
}
ZARVO_CEILING_AVX void min_pass(const float* in, float* out, int step, bool twice, int n)
{
    min_pass_loop(in, out, step, twice, n);
}
ZARVO_CEILING_AVX void sum_pass(const float* in, float* out, int step, bool twice, int n)
{
    sum_pass_loop(in, out, step, twice, n);
}
ZARVO_CEILING_AVX void need(const float* peak, const double* ceiling, int n, float* out,
                            float* bound)
{
    need_loop(peak, ceiling, n, out, bound);
}
ZARVO_CEILING_AVX void sample_need(const double* in, const double* ceiling, int n, float* out,
                                   float* bound)
{
    need_loop(in, ceiling, n, out, bound);
}
ZARVO_CEILING_AVX void narrow(const double* in, int n, float* out)
{
    narrow_loop(in, n, out);
}
ZARVO_CEILING_AVX void second(const float* x, int n, float* out)
{
    second_loop(x, n, out);
}
ZARVO_CEILING_AVX float least(const float* a, int n)
{
    return least_loop(a, n);
}
ZARVO_CEILING_AVX float largest(const float* a, int n)
{
    return largest_loop(a, n);
}
ZARVO_CEILING_AVX int last_hold(const float* a, int n, float level)
{
    return last_hold_loop(a, n, level);
}
ZARVO_CEILING_AVX int hold_run(const float* a, int n, float tolerance, float* gain, float* held)
{
    return hold_run_loop(a, n, tolerance, gain, held);
}
ZARVO_CEILING_AVX int release(const float* a, const float* falls, float distance, float tolerance,
                              int n, float* held)
{
    return release_loop(a, falls, distance, tolerance, n, held);
}
ZARVO_CEILING_AVX void output(const float* sum, float scale, const double* delayed,
                              const float* bound, int n, double* out)
{
    output_loop(sum, scale, delayed, bound, n, out);
}
} // namespace avx

const Kernels& kernels()
{
    static const Kernels plain_set = {
        plain::detect,   plain::min_pass, plain::sum_pass, plain::need,    plain::sample_need,
        plain::narrow,   plain::second,   plain::least,    plain::largest, plain::last_hold,
        plain::hold_run, plain::release,  plain::output};
    static const Kernels avx_set = {avx::detect,      avx::min_pass,  avx::sum_pass, avx::need,
                                    avx::sample_need, avx::narrow,    avx::second,   avx::least,
                                    avx::largest,     avx::last_hold, avx::hold_run, avx::release,
                                    avx::output};
#if defined(__x86_64__) || defined(__i386__)
    static const bool has_avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
#else
    static const bool has_avx = false;
#endif
    return has_avx ? avx_set : plain_set;
}

// Over a window array of length − 1 history values in front of n new ones: the result's [i] is
// the least (or the sum) of w[i .. i + length − 1], i < n. Works in the two scratch arrays (each
// length − 1 + n values) and returns the one that holds the result; w stays as it is.
const float* window_passes(void (*pass)(const float*, float*, int, bool, int), const float* w,
                           float* scratch_a, float* scratch_b, int length, int n)
{
    const float* from = w;
    float* to = scratch_a;
    float* spare = scratch_b;
    int count = length - 1 + n;
    for (int step = 1; step < length;)
    {
        const bool twice = step * 4 <= length; // two levels in one pass where both are left
        count -= twice ? 3 * step : step;
        pass(from, to, step, twice, count);
        step *= twice ? 4 : 2;
        from = to;
        std::swap(to, spare);
    }
    return from;
}
} // namespace

// One mode's limiter: the delay line, the detector, the window and hold state.
class CeilingLimiter::Engine
{
public:
    Engine(bool truePeak, double sampleRate, int maxBlock)
        : length(window_length(sampleRate)), lookahead(length - 1),
          pairs(truePeak ? mid_pairs(sampleRate) : 0),
          reach(truePeak ? detector_reach(sampleRate) : 0), latency(lookahead + reach),
          x_history(latency), xf_history(reach > 0 ? reach + pairs + 2 : 0),
          hold_samples(samples_in(kHoldMs, sampleRate)), x(size(x_history + maxBlock)),
          xf(size(xf_history + maxBlock + kMidSlack)), z_stride(size(maxBlock + 8 + kMidSlack)),
          z(4 * z_stride), peak(size(maxBlock)), curve(size(maxBlock + 2 * pairs + 4)),
          need(size(lookahead + maxBlock)), bound(size(lookahead + maxBlock)),
          held(size(lookahead + maxBlock)), scratch_a(size(lookahead + maxBlock)),
          scratch_b(size(lookahead + maxBlock)), falls(size(maxBlock + 1))
    {
        // The halfway stage's window trades stop band for passband width; the quarter stage
        // has room to spare.
        half_band_taps(pairs, 3.0, mid_taps);
        half_band_taps(kQuarterPairs, 5.0, quarter_taps);
        bounds = detector_bounds(pairs, mid_taps, quarter_taps);
        // The release: a one-pole toward gain 1, as powers of its factor per sample.
        const double fall = std::exp(-1 / (kReleaseMs * 0.001 * clamp_rate(sampleRate)));
        for (std::size_t k = 0; k < falls.size(); ++k)
            falls[k] = static_cast<float>(std::pow(fall, static_cast<double>(k)));
        reset();
    }

    int delay() const { return latency; }

    void reset()
    {
        std::fill(x.begin(), x.end(), 0.0);
        std::fill(xf.begin(), xf.end(), 0.0f);
        std::fill(z.begin(), z.end(), 0.0f);
        std::fill(need.begin(), need.end(), 1.0f);
        std::fill(bound.begin(), bound.end(), 1.0f);
        std::fill(held.begin(), held.end(), 1.0f);
        gain = 1;
        hold = 0;
    }

    // One piece: in and ceilings (linear, per sample, float values) n values; out n values, the
    // input of latency samples before times the gain. Returns the lowest gain applied.
    double process(const double* in, const double* ceilings, double* out, int n)
    {
        const Kernels& k = kernels();
        std::copy(in, in + n, x.data() + x_history);
        if (reach > 0)
        {
            k.narrow(in, n, xf.data() + xf_history);
            // Where no sample the detector reads can make a peak above the lowest ceiling of
            // the piece (a ramp is monotonic), every gain needed is 1 whatever the points are.
            const double largest =
                static_cast<double>(k.largest(xf.data(), xf_history + n)) * bounds.peak;
            const double lowest = std::min(ceilings[0], ceilings[n - 1]);
            if (largest <= lowest)
                std::fill(peak.begin(), peak.begin() + n, 0.0f);
            else
                detect_near(k, static_cast<float>(lowest), n);
            k.need(peak.data(), ceilings, n, need.data() + lookahead, bound.data() + lookahead);
        }
        else
            k.sample_need(in, ceilings, n, need.data() + lookahead, bound.data() + lookahead);

        // The least need over the window starting at each output's sample.
        const float* const least =
            window_passes(k.min_pass, need.data(), scratch_a.data(), scratch_b.data(), length, n);
        hold_and_release(k, least, held.data() + lookahead, n);

        // The mean over the window ending at each output's sample.
        const float* const sum =
            window_passes(k.sum_pass, held.data(), scratch_a.data(), scratch_b.data(), length, n);
        const float scale = 1.0f / static_cast<float>(length);
        k.output(sum, scale, x.data() + x_history - latency, bound.data(), n, out);
        const float lowest = k.least(sum, n) * scale; // exact: scale is a power of two

        keep_history(x, x_history, n);
        keep_history(xf, xf_history, n);
        keep_history(need, lookahead, n);
        keep_history(bound, lookahead, n);
        keep_history(held, lookahead, n);
        return static_cast<double>(lowest);
    }

private:
    static std::size_t size(int count) { return static_cast<std::size_t>(count); }

    // The detector over the piece's groups of kGroup samples whose samples may make a peak above
    // the ceiling (lowest), by the smooth-material bound; the others need no reduction, and their
    // peaks count as 0 (a gain of 1 either way).
    void detect_near(const Kernels& k, float lowest, int n)
    {
        const float* const xd = xf.data() + xf_history - reach; // the detector's x[0]
        const int span = 2 * pairs + 4;                         // samples read around a group
        k.second(xd - pairs - 2, n + span - 2, curve.data());
        const float near = static_cast<float>(bounds.near);
        const float bend = static_cast<float>(bounds.curve);
        int run = 0; // start of the groups waiting for the detector
        for (int g = 0;; g += kGroup)
        {
            const int count = std::max(0, std::min(kGroup, n - g));
            const bool loud =
                count > 0 && near * k.largest(xd + g - pairs - 2, count + span) +
                                     bend * k.largest(curve.data() + g, count + span - 2) >
                                 lowest;
            if (loud)
                continue;
            if (g > run)
            {
                const DetectorArrays arrays = {z.data() + 3 + run, z.data() + z_stride + 1 + run,
                                               z.data() + 2 * z_stride + 1 + run,
                                               z.data() + 3 * z_stride + 1 + run};
                k.detect(xd + run, mid_taps, quarter_taps, pairs, std::min(g, n) - run, arrays,
                         peak.data() + run);
            }
            if (count == 0)
                break;
            std::fill(peak.begin() + g, peak.begin() + g + count, 0.0f);
            run = g + kGroup;
        }
    }

    template <typename T> static void keep_history(std::vector<T>& v, int history, int n)
    {
        std::copy(v.begin() + n, v.begin() + n + history, v.begin());
    }

    // held[i] from least[i]: the gain falls at once to what a window needs; a window asking for
    // a reduction within the hold tolerance of the gain holds it for hold_samples; after that it
    // releases toward 1. Runs of the block go element-wise: a hold whose gain no window
    // undercuts, and a release up to the first window that asks for a reduction.
    void hold_and_release(const Kernels& k, const float* least, float* out, int n)
    {
        const float tolerance = static_cast<float>(kHoldTolerance);
        float e = gain;
        int h = hold;
        for (int i = 0; i < n;)
        {
            const float* const a = least + i;
            float* const held_run = out + i;
            if (h > 0)
            {
                // Every sample up to h is held, whatever comes.
                const int run = std::min(h, n - i);
                int last = -1;
                if (k.least(a, run) >= e)
                {
                    std::fill(held_run, held_run + run, e);
                    last = k.last_hold(a, run, e * tolerance);
                }
                else
                    last = k.hold_run(a, run, tolerance, &e, held_run);
                h = last >= 0 ? hold_samples - (run - 1 - last) : h - run;
                i += run;
            }
            else
            {
                const int run = n - i;
                const int first = k.release(a, falls.data(), 1 - e, tolerance, run, held_run);
                if (first == run)
                {
                    e = held_run[run - 1];
                    i = n;
                }
                else
                {
                    e = std::min(a[first], held_run[first]);
                    held_run[first] = e;
                    h = hold_samples;
                    i += first + 1;
                }
            }
        }
        gain = e;
        hold = h;
    }

    const int length;    // window: power of two
    const int lookahead; // length − 1
    const int pairs;     // of the halfway interpolator, 0 in sample-peak mode
    const int reach;     // detector lookahead, 0 in sample-peak mode
    const int latency;
    const int x_history;
    const int xf_history;
    const int hold_samples;
    std::vector<double> x;
    std::vector<float> xf;
    const std::size_t z_stride;
    std::vector<float> z; // the detector's halfway and quarter points and sides
    std::vector<float> peak;
    std::vector<float> curve; // second differences of the detector's samples
    std::vector<float> need;  // per sample: the gain it needs; history = lookahead
    std::vector<float> bound; // the ceiling that need was computed with
    std::vector<float> held;  // after hold and release
    std::vector<float> scratch_a;
    std::vector<float> scratch_b;
    std::vector<float> falls; // falls[k]: the release's factor over k samples
    float mid_taps[kMidPairs] = {};
    float quarter_taps[kQuarterPairs] = {};
    PeakBounds bounds;
    float gain = 1;
    int hold = 0;
};

CeilingLimiter::CeilingLimiter() = default;
CeilingLimiter::~CeilingLimiter() = default;

int CeilingLimiter::latency_samples(Mode mode, double sampleRate)
{
    if (std::isnan(sampleRate))
        sampleRate = kLowestRate;
    switch (mode)
    {
    case kSamplePeak:
        return window_length(sampleRate) - 1;
    case kTruePeak:
        return window_length(sampleRate) - 1 + detector_reach(sampleRate);
    default:
        return 0;
    }
}

void CeilingLimiter::setup(double sampleRate, int maxBlock)
{
    if (!(sampleRate > 0))
        throw std::invalid_argument("CeilingLimiter: sample rate must be positive");
    const int block = std::max(1, maxBlock);
    std::unique_ptr<Engine> made[kSourceCount];
    made[kSamplePeak] = std::make_unique<Engine>(false, sampleRate, block);
    made[kTruePeak] = std::make_unique<Engine>(true, sampleRate, block);
    const std::size_t size = static_cast<std::size_t>(block);
    ceiling_buffer.assign(size, 1.0);
    mix_buffer.assign(size, 0.0);
    source_buffer.assign(size, 0.0);
    piece_buffer.assign(size, 0.0);
    for (int s = 0; s < kSourceCount; ++s)
        engines[s] = std::move(made[s]);
    rate = sampleRate;
    max_block = block;
    fade_samples = samples_in(kCrossfadeMs, sampleRate);
    ramp_samples = samples_in(kCeilingRampMs, sampleRate);
    reset();
}

void CeilingLimiter::set_mode(Mode newMode)
{
    if (newMode != kSamplePeak && newMode != kTruePeak)
        newMode = kOff;
    current_mode = newMode;
}

int CeilingLimiter::latency() const
{
    return rate > 0 ? latency_samples(current_mode, rate) : 0;
}

void CeilingLimiter::set_ceiling_db(double db)
{
    if (std::isnan(db))
        db = 0;
    target_db = std::min(std::max(db, -20.0), 0.0);
    ceiling_target = float_floor(std::pow(10.0, target_db / 20));
    ceiling_step = std::fabs(ceiling_target - ceiling) / ramp_samples;
}

bool CeilingLimiter::active() const
{
    return current_mode != kOff || weight[kOff] < 1;
}

void CeilingLimiter::reset()
{
    for (int s = 0; s < kSourceCount; ++s)
    {
        weight[s] = s == current_mode ? 1 : 0;
        running[s] = false;
        filled[s] = 0;
    }
    ceiling = ceiling_target;
    ceiling_step = 0;
}

void CeilingLimiter::fill_ceiling(int n)
{
    double c = ceiling;
    if (c == ceiling_target)
    {
        std::fill(ceiling_buffer.begin(), ceiling_buffer.begin() + n, c);
        return;
    }
    for (int i = 0; i < n; ++i)
    {
        if (c < ceiling_target)
            c = std::min(c + ceiling_step, ceiling_target);
        else if (c > ceiling_target)
            c = std::max(c - ceiling_step, ceiling_target);
        // Every ceiling a sample is clamped to is a float, so a float output stays under it.
        c = float_floor(c);
        ceiling_buffer[static_cast<std::size_t>(i)] = c;
    }
    ceiling = c;
}

void CeilingLimiter::process_piece(const double* in, double* out, int n)
{
    fill_ceiling(n);
    const int target = current_mode;
    double lowest = 1;
    int outputs[kSourceCount] = {0, 0, 0}; // which buffer holds each engine's output
    double* buffers[2] = {mix_buffer.data(), source_buffer.data()};
    int used = 0;
    for (int s = kSamplePeak; s < kSourceCount; ++s)
    {
        if (s != target && weight[s] == 0)
        {
            running[s] = false;
            continue;
        }
        if (!running[s])
        {
            engines[s]->reset();
            running[s] = true;
            filled[s] = 0;
        }
        outputs[s] = used;
        // Without a crossfade the target runs alone, straight into out (an engine has read all
        // of in before it writes).
        double* const into = weight[target] == 1 ? out : buffers[used];
        lowest = std::min(lowest, engines[s]->process(in, ceiling_buffer.data(), into, n));
        ++used;
    }
    last_reduction = 1 - lowest;

    if (weight[target] == 1)
    {
        if (target == kOff)
            std::copy(in, in + n, out);
    }
    else
    {
        // A crossfade: the target's weight rises by 1 / fade per sample once its delay line holds
        // input, the others' fall in proportion so that the weights keep adding up to 1.
        const double step = 1.0 / fade_samples;
        const long long wait = target == kOff ? 0 : engines[target]->delay();
        const long long start = target == kOff ? 0 : filled[target];
        for (int i = 0; i < n; ++i)
        {
            if (start + i >= wait && weight[target] < 1)
            {
                const double rising = std::min(1.0, weight[target] + step);
                const double keep = (1 - rising) / (1 - weight[target]);
                for (int s = 0; s < kSourceCount; ++s)
                    weight[s] = s == target ? rising : weight[s] * keep;
                if (rising == 1)
                    for (int s = 0; s < kSourceCount; ++s)
                        weight[s] = s == target ? 1 : 0;
            }
            double y = weight[kOff] * in[i];
            for (int s = kSamplePeak; s < kSourceCount; ++s)
                if (running[s])
                    y += weight[s] * buffers[outputs[s]][i];
            // Between the on-modes each source is under the ceiling, but their weighted sum may
            // round a step above it.
            const double c = ceiling_buffer[static_cast<std::size_t>(i)];
            out[i] = weight[kOff] == 0 ? std::min(std::max(y, -c), c) : y;
        }
    }
    for (int s = kSamplePeak; s < kSourceCount; ++s)
        if (running[s])
            filled[s] += n;
}

template <typename Sample> void CeilingLimiter::process(const double* in, Sample* out, int n)
{
    if (max_block == 0 || !active())
    {
        for (int i = 0; i < n; ++i)
            out[i] = static_cast<Sample>(in[i]);
        last_reduction = 0;
        return;
    }
    double reduction = 0;
    for (int done = 0; done < n;)
    {
        const int piece = std::min(max_block, n - done);
        if constexpr (std::is_same_v<Sample, double>)
            process_piece(in + done, out + done, piece); // a piece reads all its input first
        else
        {
            double* const result = piece_buffer.data();
            process_piece(in + done, result, piece);
            for (int i = 0; i < piece; ++i)
                out[done + i] = static_cast<Sample>(result[i]);
        }
        reduction = std::max(reduction, last_reduction);
        done += piece;
    }
    last_reduction = reduction;
}

template void CeilingLimiter::process<double>(const double*, double*, int);
template void CeilingLimiter::process<float>(const double*, float*, int);
} // namespace Zarvo
