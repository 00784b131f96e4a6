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
constexpr int kPhases = 4;        // the true-peak detector interpolates at quarter samples
constexpr int kDetectorReach = 8; // samples each side of an interpolated point
constexpr int kLane = 8;          // the detector computes 8 points at once
constexpr double kHoldMs = 20;
constexpr double kReleaseMs = 60;
constexpr double kCrossfadeMs = 5;
constexpr double kCeilingRampMs = 10;
// A peak asking for no more than this much above the held gain keeps the hold going, so that
// peaks of one steady tone that differ only by where the samples fall do not start a release.
constexpr double kHoldTolerance = 1.003;
// Above the interpolated peaks, for what the quarter-sample points and their parabolas still
// miss (tones near Nyquist) and for the gain's own movement.
constexpr double kTruePeakMargin = 1.0025;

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

// Samples the true-peak detector looks ahead: up to kDetectorReach, within 1.5 ms in all.
int detector_reach(double sampleRate)
{
    const int room = samples_in(1.5, sampleRate) - (window_length(sampleRate) - 1);
    return std::max(0, std::min(kDetectorReach, room));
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

// The detector's points between two samples, from 2·reach samples around them (x[j − reach + 1]
// .. x[j + reach]), with the parabola through each point and its neighbours where it is a local
// maximum of |z|: a tone's peak between the quarter points is found to a few thousandths of a dB.
// z1..z3 hold the interpolated points of sample j (at j + ¼, ½, ¾); xf holds the samples so that
// xf[i + reach − 1] is sample j of output i.
inline __attribute__((always_inline)) float refined(float a, float b, float c)
{
    a = std::fabs(a);
    b = std::fabs(b);
    c = std::fabs(c);
    const float d = 2 * b - a - c;
    const bool top = b >= a && b >= c && d > 0;
    const float safe = top ? d : 1.0f;
    const float rise = (c - a) * (c - a) / (8 * safe);
    return top ? b + rise : b;
}

struct DetectorState
{
    float previous_z3 = 0;   // z3 of the sample before the block
    float previous_side = 0; // the largest refined point after the sample before the block
};

// One block of the detector: peak[i] = the largest refined point within a sample of sample j
// (its own point and the three on either side).
inline __attribute__((always_inline)) void detect_loop(const float* xf, const float* taps,
                                                       int reach, int n, float* z1, float* z2,
                                                       float* z3, float* side, double* peak,
                                                       DetectorState& state)
{
    const int tap_count = 2 * reach;
    for (int i0 = 0; i0 < n; i0 += kLane)
    {
        float acc1[kLane] = {}, acc2[kLane] = {}, acc3[kLane] = {};
        for (int k = 0; k < tap_count; ++k)
        {
            const float h1 = taps[k], h2 = taps[tap_count + k], h3 = taps[2 * tap_count + k];
            for (int l = 0; l < kLane; ++l)
            {
                const float x = xf[i0 + l + k];
                acc1[l] += h1 * x;
                acc2[l] += h2 * x;
                acc3[l] += h3 * x;
            }
        }
        for (int l = 0; l < kLane; ++l)
        {
            z1[i0 + l] = acc1[l];
            z2[i0 + l] = acc2[l];
            z3[i0 + l] = acc3[l];
        }
    }
    // z3[−1] and side[−1] belong to the sample before the block, so the loops below are
    // element-wise and vectorise.
    const float* z0 = xf + reach - 1; // z0[i] is sample j, z0[i + 1] the next one
    z3[-1] = state.previous_z3;
    side[-1] = state.previous_side;
    for (int i = 0; i < n; ++i)
        side[i] = std::max(std::max(refined(z0[i], z1[i], z2[i]), refined(z1[i], z2[i], z3[i])),
                           refined(z2[i], z3[i], z0[i + 1]));
    for (int i = 0; i < n; ++i)
    {
        const float own = refined(z3[i - 1], z0[i], z1[i]);
        peak[i] = static_cast<double>(std::max(std::max(own, side[i]), side[i - 1]));
    }
    state.previous_z3 = z3[n - 1];
    state.previous_side = side[n - 1];
}

void detect_plain(const float* xf, const float* taps, int reach, int n, float* z1, float* z2,
                  float* z3, float* side, double* peak, DetectorState& state)
{
    detect_loop(xf, taps, reach, n, z1, z2, z3, side, peak, state);
}

ZARVO_CEILING_AVX void detect_avx(const float* xf, const float* taps, int reach, int n, float* z1,
                                  float* z2, float* z3, float* side, double* peak,
                                  DetectorState& state)
{
    detect_loop(xf, taps, reach, n, z1, z2, z3, side, peak, state);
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
          reach(truePeak ? detector_reach(sampleRate) : 0), latency(lookahead + reach),
          x_history(std::max(latency, 2 * reach)), xf_history(reach > 0 ? 2 * reach - 1 : 0),
          hold_samples(samples_in(kHoldMs, sampleRate)),
          release(1 - std::exp(-1 / (kReleaseMs * 0.001 * clamp_rate(sampleRate)))),
          x(static_cast<std::size_t>(x_history + maxBlock)),
          xf(static_cast<std::size_t>(xf_history + maxBlock + kLane + 1)),
          z(4 * static_cast<std::size_t>(maxBlock + kLane + 1)),
          peak(static_cast<std::size_t>(maxBlock + kLane)),
          need(static_cast<std::size_t>(lookahead + maxBlock)),
          bound(static_cast<std::size_t>(lookahead + maxBlock)),
          held(static_cast<std::size_t>(lookahead + maxBlock)),
          scratch_a(static_cast<std::size_t>(lookahead + maxBlock)),
          scratch_b(static_cast<std::size_t>(lookahead + maxBlock)),
          taps(static_cast<std::size_t>(3 * 2 * reach))
    {
        // Kaiser-windowed sinc for the points at ¼, ½ and ¾, each scaled to pass DC unchanged.
        const double pi = std::acos(-1.0);
        const double beta = 6.0;
        for (int p = 1; p < kPhases; ++p)
        {
            const double fraction = static_cast<double>(p) / kPhases;
            double sum = 0;
            float* h = taps.data() + (p - 1) * 2 * reach;
            double values[2 * kDetectorReach];
            for (int k = 0; k < 2 * reach; ++k)
            {
                const double t = k - reach + 1 - fraction;
                const double sinc = std::sin(pi * t) / (pi * t);
                const double ratio = t / (reach + 0.5);
                const double window =
                    bessel_i0(beta * std::sqrt(1 - ratio * ratio)) / bessel_i0(beta);
                values[k] = sinc * window;
                sum += values[k];
            }
            for (int k = 0; k < 2 * reach; ++k)
                h[k] = static_cast<float>(values[k] / sum);
        }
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
        detector = DetectorState();
        gain = 1;
        hold = 0;
    }

    // One piece: in and limit (the ceiling, linear, per sample) n values; out n values, the input
    // of latency samples before times the gain. Returns the lowest gain applied.
    double process(const double* in, const double* limit, double* out, int n)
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
            // z1, z2, z3 and side, each with one value in front (z3[−1], side[−1]).
            const std::size_t stride = z.size() / 4;
            float* const z1 = z.data() + 1;
            (has_avx ? detect_avx : detect_plain)(xf.data(), taps.data(), reach, n, z1, z1 + stride,
                                                  z1 + 2 * stride, z1 + 3 * stride, peak.data(),
                                                  detector);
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
            const double c = limit[i];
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
            h = a <= rel * kHoldTolerance ? hold_samples : (h > 0 ? h - 1 : 0);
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
    const int reach;     // detector lookahead, 0 in sample-peak mode
    const int latency;
    const int x_history;
    const int xf_history;
    const int hold_samples;
    const double release; // one-pole weight per sample toward gain 1
    std::vector<double> x;
    std::vector<float> xf;
    std::vector<float> z;
    std::vector<double> peak;
    std::vector<double> need;  // per sample: the gain it needs; history = lookahead
    std::vector<double> bound; // the ceiling that need was computed with
    std::vector<double> held;  // after hold and release
    std::vector<double> scratch_a;
    std::vector<double> scratch_b;
    std::vector<float> taps; // three phases of 2·reach taps
    DetectorState detector;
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
            out[i] = y;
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
