#include "CeilingLimiter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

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
constexpr double kTruePeakMargin = 1.0035;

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
// A power of two lets the sliding minimum and the moving average run as log2 L passes of
// pairwise operations over the block, which vectorise and, for the sum, lose nothing to drift.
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

// At a local maximum b of |z| between a and c, a bound on the vertex of the parabola through the
// three: the rise (c − a)² / (8 (2b − a − c)) is at most |c − a| / 8, since 2b − a − c ≥ |c − a|
// there. Equal where the peak lies halfway to a neighbour, above the vertex by at most 0.16 dB of
// a tone at Nyquist and by under 0.01 dB below a quarter of the rate, and no division.
inline __attribute__((always_inline)) float refined(float a, float b, float c)
{
    a = std::fabs(a);
    b = std::fabs(b);
    c = std::fabs(c);
    const bool top = std::isgreaterequal(b, a) & std::isgreaterequal(b, c);
    const float rise = std::fabs(c - a) * 0.125f;
    return b + (top ? rise : 0.0f);
}

// Scratch of one detector call, each array with room for a block and the values around it.
struct DetectorArrays
{
    float* mid;  // mid[i]: halfway after x[i], i from −3
    float* q1;   // at x[i] + ¼, i from −1
    float* q3;   // at x[i] + ¾, i from −1
    float* side; // the largest refined point after x[i] within a sample, i from −1
};

// One block of the detector. x[i] (i from −pairs − 2 to count + pairs + 1) are the samples; peak[i]
// (i < count) is the largest refined point within a sample of x[i]: its own and the three quarter
// points on either side.
inline __attribute__((always_inline)) void detect_loop(const float* x, const float* mid_taps,
                                                       const float* quarter_taps, int pairs,
                                                       int count, const DetectorArrays& a,
                                                       double* peak)
{
    // mid[−3 .. count + 1], one pair of taps at a time over the whole range.
    float* const mid = a.mid - 3;
    const float* const xm = x - 3;
    const int mid_count = count + 5;
    {
        const float h = mid_taps[0];
        for (int i = 0; i < mid_count; ++i)
            mid[i] = h * (xm[i] + xm[i + 1]);
    }
    for (int k = 1; k < pairs; ++k)
    {
        const float h = mid_taps[k];
        const float* const before = xm - k;
        const float* const after = xm + 1 + k;
        for (int i = 0; i < mid_count; ++i)
            mid[i] += h * (before[i] + after[i]);
    }
    // The doubled stream s: s[2i] = x[i], s[2i + 1] = mid[i]; the quarter point after s[m] is
    // Σ d[k] · (s[m − k] + s[m + 1 + k]).
    const float* const m = a.mid;
    const float d0 = quarter_taps[0], d1 = quarter_taps[1], d2 = quarter_taps[2],
                d3 = quarter_taps[3];
    float* const q1 = a.q1;
    float* const q3 = a.q3;
    for (int i = -1; i < count; ++i)
    {
        q1[i] = d0 * (x[i] + m[i]) + d1 * (m[i - 1] + x[i + 1]) + d2 * (x[i - 1] + m[i + 1]) +
                d3 * (m[i - 2] + x[i + 2]);
        q3[i] = d0 * (m[i] + x[i + 1]) + d1 * (x[i] + m[i + 1]) + d2 * (m[i - 1] + x[i + 2]) +
                d3 * (x[i - 1] + m[i + 2]);
    }
    float* const side = a.side;
    for (int i = -1; i < count; ++i)
        side[i] = std::max(std::max(refined(x[i], q1[i], m[i]), refined(q1[i], m[i], q3[i])),
                           refined(m[i], q3[i], x[i + 1]));
    for (int i = 0; i < count; ++i)
    {
        const float own = refined(q3[i - 1], x[i], q1[i]);
        peak[i] = static_cast<double>(std::max(std::max(own, side[i]), side[i - 1]));
    }
}

void detect_plain(const float* x, const float* mid_taps, const float* quarter_taps, int pairs,
                  int count, const DetectorArrays& a, double* peak)
{
    detect_loop(x, mid_taps, quarter_taps, pairs, count, a, peak);
}

ZARVO_CEILING_AVX void detect_avx(const float* x, const float* mid_taps, const float* quarter_taps,
                                  int pairs, int count, const DetectorArrays& a, double* peak)
{
    detect_loop(x, mid_taps, quarter_taps, pairs, count, a, peak);
}

// out[i] = min(in[i], in[i + step]) and out[i] = in[i] + in[i + step], i < n.
inline __attribute__((always_inline)) void min_pass_loop(const double* in, double* out, int step,
                                                         int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = std::min(in[i], in[i + step]);
}

inline __attribute__((always_inline)) void sum_pass_loop(const double* in, double* out, int step,
                                                         int n)
{
    for (int i = 0; i < n; ++i)
        out[i] = in[i] + in[i + step];
}

void min_pass_plain(const double* in, double* out, int step, int n)
{
    min_pass_loop(in, out, step, n);
}

ZARVO_CEILING_AVX void min_pass_avx(const double* in, double* out, int step, int n)
{
    min_pass_loop(in, out, step, n);
}

void sum_pass_plain(const double* in, double* out, int step, int n)
{
    sum_pass_loop(in, out, step, n);
}

ZARVO_CEILING_AVX void sum_pass_avx(const double* in, double* out, int step, int n)
{
    sum_pass_loop(in, out, step, n);
}

#if defined(__x86_64__) || defined(__i386__)
const bool has_avx = (__builtin_cpu_init(), __builtin_cpu_supports("avx"));
#else
const bool has_avx = false;
#endif

// Over a window array of length − 1 history values in front of n new ones: the result's [i] is
// the least (or the sum) of w[i .. i + length − 1], i < n. Works in the two scratch arrays (each
// length − 1 + n values) and returns the one that holds the result; w stays as it is.
template <bool Sum>
const double* window_passes(const double* w, double* scratch_a, double* scratch_b, int length,
                            int n)
{
    const double* from = w;
    double* to = scratch_a;
    double* spare = scratch_b;
    int count = length - 1 + n;
    for (int step = 1; step < length; step *= 2)
    {
        count -= step;
        if (Sum)
            (has_avx ? sum_pass_avx : sum_pass_plain)(from, to, step, count);
        else
            (has_avx ? min_pass_avx : min_pass_plain)(from, to, step, count);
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
          hold_samples(samples_in(kHoldMs, sampleRate)),
          release(1 - std::exp(-1 / (kReleaseMs * 0.001 * clamp_rate(sampleRate)))),
          x(static_cast<std::size_t>(x_history + maxBlock)),
          xf(static_cast<std::size_t>(xf_history + maxBlock)),
          z_stride(static_cast<std::size_t>(maxBlock + 8)), z(4 * z_stride),
          peak(static_cast<std::size_t>(maxBlock)),
          need(static_cast<std::size_t>(lookahead + maxBlock)),
          bound(static_cast<std::size_t>(lookahead + maxBlock)),
          held(static_cast<std::size_t>(lookahead + maxBlock)),
          scratch_a(static_cast<std::size_t>(lookahead + maxBlock)),
          scratch_b(static_cast<std::size_t>(lookahead + maxBlock))
    {
        // The halfway stage's window trades stop band for passband width; the quarter stage
        // has room to spare.
        half_band_taps(pairs, 3.0, mid_taps);
        half_band_taps(kQuarterPairs, 5.0, quarter_taps);
        reset();
    }

    int delay() const { return latency; }

    void reset()
    {
        std::fill(x.begin(), x.end(), 0.0);
        std::fill(xf.begin(), xf.end(), 0.0f);
        std::fill(z.begin(), z.end(), 0.0f);
        std::fill(need.begin(), need.end(), 1.0);
        std::fill(bound.begin(), bound.end(), 1.0);
        std::fill(held.begin(), held.end(), 1.0);
        gain = 1;
        hold = 0;
    }

    // One piece: in and ceiling (linear, per sample) n values; out n values, the input of
    // latency samples before times the gain. Returns the lowest gain applied.
    double process(const double* in, const double* ceiling, double* out, int n)
    {
        std::copy(in, in + n, x.data() + x_history);
        double* const new_need = need.data() + lookahead;
        if (reach > 0)
        {
            float* const xf_new = xf.data() + xf_history;
            for (int i = 0; i < n; ++i)
            {
                // Flushing what no ceiling can see keeps denormals out of the interpolation.
                const double v = in[i];
                xf_new[i] = std::fabs(v) < 1e-20 ? 0.0f : static_cast<float>(v);
            }
            const DetectorArrays arrays = {z.data() + 3, z.data() + z_stride + 1,
                                           z.data() + 2 * z_stride + 1,
                                           z.data() + 3 * z_stride + 1};
            (has_avx ? detect_avx : detect_plain)(xf.data() + xf_history - reach, mid_taps,
                                                  quarter_taps, pairs, n, arrays, peak.data());
            for (int i = 0; i < n; ++i)
                peak[static_cast<std::size_t>(i)] *= kTruePeakMargin;
        }
        else
        {
            for (int i = 0; i < n; ++i)
                peak[static_cast<std::size_t>(i)] = std::fabs(in[i]);
        }
        double* const new_bound = bound.data() + lookahead;
        for (int i = 0; i < n; ++i)
        {
            const double c = ceiling[i];
            new_need[i] = c / std::max(peak[static_cast<std::size_t>(i)], c);
            new_bound[i] = c;
        }

        // The least need over the window starting at each output's sample.
        const double* const least =
            window_passes<false>(need.data(), scratch_a.data(), scratch_b.data(), length, n);

        // Hold, then release toward 1; never above what the window needs.
        double* const new_held = held.data() + lookahead;
        double e = gain;
        int h = hold;
        for (int i = 0; i < n; ++i)
        {
            const double a = least[i];
            const double rel = h > 0 ? e : e + (1 - e) * release;
            // A window that needs no reduction (a = 1) never holds, or a gain within the
            // tolerance of 1 would hold itself there for good.
            h = a <= rel * kHoldTolerance && a < 1 ? hold_samples : (h > 0 ? h - 1 : 0);
            e = std::min(a, rel);
            new_held[i] = e;
        }
        gain = e;
        hold = h;

        // The mean over the window ending at each output's sample.
        const double* const sum =
            window_passes<true>(held.data(), scratch_a.data(), scratch_b.data(), length, n);
        const double* const delayed = x.data() + x_history - latency;
        const double scale = 1.0 / length;
        double lowest = 1;
        for (int i = 0; i < n; ++i)
        {
            const double g = sum[i] * scale;
            const double c = bound[static_cast<std::size_t>(i)];
            out[i] = std::min(std::max(g * delayed[i], -c), c);
            lowest = std::min(lowest, g);
        }

        keep_history(x, x_history, n);
        keep_history(xf, xf_history, n);
        keep_history(need, lookahead, n);
        keep_history(bound, lookahead, n);
        keep_history(held, lookahead, n);
        return lowest;
    }

private:
    template <typename T> static void keep_history(std::vector<T>& v, int history, int n)
    {
        std::copy(v.begin() + n, v.begin() + n + history, v.begin());
    }

    const int length;    // window: power of two
    const int lookahead; // length − 1
    const int pairs;     // of the halfway interpolator, 0 in sample-peak mode
    const int reach;     // detector lookahead, 0 in sample-peak mode
    const int latency;
    const int x_history;
    const int xf_history;
    const int hold_samples;
    const double release; // one-pole weight per sample toward gain 1
    std::vector<double> x;
    std::vector<float> xf;
    const std::size_t z_stride;
    std::vector<float> z; // the detector's halfway and quarter points and sides
    std::vector<double> peak;
    std::vector<double> need;  // per sample: the gain it needs; history = lookahead
    std::vector<double> bound; // the ceiling that need was computed with
    std::vector<double> held;  // after hold and release
    std::vector<double> scratch_a;
    std::vector<double> scratch_b;
    float mid_taps[kMidPairs] = {};
    float quarter_taps[kQuarterPairs] = {};
    double gain = 1;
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
        lowest = std::min(lowest, engines[s]->process(in, ceiling_buffer.data(), buffers[used], n));
        ++used;
    }
    last_reduction = 1 - lowest;

    if (weight[target] == 1)
    {
        if (target == kOff)
            std::copy(in, in + n, out);
        else
            std::copy(buffers[outputs[target]], buffers[outputs[target]] + n, out);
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
        double* const result = piece_buffer.data();
        process_piece(in + done, result, piece);
        for (int i = 0; i < piece; ++i)
            out[done + i] = static_cast<Sample>(result[i]);
        reduction = std::max(reduction, last_reduction);
        done += piece;
    }
    last_reduction = reduction;
}

template void CeilingLimiter::process<double>(const double*, double*, int);
template void CeilingLimiter::process<float>(const double*, float*, int);
} // namespace Zarvo
