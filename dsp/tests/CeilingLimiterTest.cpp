#include "dsp/CeilingLimiter.h"

#include "AllocationCounter.h"
#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using Zarvo::CeilingLimiter;
const double kPi = std::acos(-1.0);

double db_to_linear(double db)
{
    return std::pow(10.0, db / 20);
}

double linear_to_db(double linear)
{
    return 20 * std::log10(linear);
}

double sample_peak(const std::vector<double>& x)
{
    double peak = 0;
    for (double v : x)
        peak = std::max(peak, std::fabs(v));
    return peak;
}

// Renders x through a stage set up at the rate, in blocks of `block` frames.
template <typename Sample = double>
std::vector<Sample> render(CeilingLimiter& stage, const std::vector<double>& x, int block = 64)
{
    std::vector<Sample> y(x.size());
    for (std::size_t i = 0; i < x.size(); i += static_cast<std::size_t>(block))
    {
        const int n =
            static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), x.size() - i));
        stage.process(x.data() + i, y.data() + i, n);
    }
    return y;
}

enum Material
{
    kQuarterRateSine, // samples 3 dB under the true peak
    kNearNyquistBursts,
    kBandLimitedSquare,
    kDrums,
    kPinkNoise,
    kWhiteNoiseBursts,
    kNearNyquistSine,
};

const char* material_name(Material m)
{
    const char* names[] = {"quarter-rate sine at 45°",
                           "near-Nyquist bursts",
                           "band-limited square",
                           "drums",
                           "pink noise",
                           "white noise bursts",
                           "near-Nyquist sine"};
    return names[m];
}

// `seconds` of the material at the rate, scaled so that its sample peak is `peak`, faded in over
// 1 ms (the true peak of an instant start is the start's, not the material's).
std::vector<double> make_material(Material m, double rate, double seconds, double peak)
{
    const std::size_t n = static_cast<std::size_t>(seconds * rate);
    std::vector<double> x(n);
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    switch (m)
    {
    case kQuarterRateSine:
        for (std::size_t i = 0; i < n; ++i)
            x[i] = std::sin(kPi / 2 * static_cast<double>(i) + kPi / 4);
        break;
    case kNearNyquistBursts:
    {
        // 0.45 of the rate, 6 ms on and 4 ms off, raised-cosine edges of 1 ms.
        const double period = 0.010 * rate, on = 0.006 * rate, edge = 0.001 * rate;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double t = std::fmod(static_cast<double>(i), period);
            double envelope = 0;
            if (t < on)
            {
                const double from_edge = std::min(t, on - t);
                envelope = from_edge >= edge ? 1 : 0.5 - 0.5 * std::cos(kPi * from_edge / edge);
            }
            x[i] = envelope * std::sin(2 * kPi * 0.45 * static_cast<double>(i) + 0.3);
        }
        break;
    }
    case kBandLimitedSquare:
    {
        const double f = 997;
        for (std::size_t i = 0; i < n; ++i)
        {
            double v = 0;
            for (int h = 1; h * f < 0.45 * rate; h += 2)
                v += std::sin(2 * kPi * h * f * static_cast<double>(i) / rate) / h;
            x[i] = v;
        }
        break;
    }
    case kDrums:
    {
        // A hit every 120 ms: noise with an instant attack decaying over 25 ms, a little darker
        // than white (two zeros at Nyquist), as drums are.
        const std::size_t every = static_cast<std::size_t>(0.12 * rate);
        double a = 0, b = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double since = static_cast<double>(i % every) / rate;
            const double w = noise(random) * std::exp(-since / 0.025);
            x[i] = (w + 2 * a + b) / 4;
            b = a;
            a = w;
        }
        break;
    }
    case kPinkNoise:
    {
        double b0 = 0, b1 = 0, b2 = 0;
        for (std::size_t i = 0; i < n; ++i)
        {
            const double w = noise(random);
            b0 = 0.99765 * b0 + w * 0.0990460;
            b1 = 0.96300 * b1 + w * 0.2965164;
            b2 = 0.57000 * b2 + w * 1.0526913;
            x[i] = b0 + b1 + b2 + w * 0.1848;
        }
        break;
    }
    case kWhiteNoiseBursts:
        // 5 ms of white noise every 12 ms, starting and stopping at once.
        for (std::size_t i = 0; i < n; ++i)
        {
            const double w = noise(random);
            x[i] = std::fmod(static_cast<double>(i), 0.012 * rate) < 0.005 * rate ? w : 0;
        }
        break;
    case kNearNyquistSine:
        for (std::size_t i = 0; i < n; ++i)
            x[i] = std::sin(2 * kPi * 0.48 * static_cast<double>(i) + 0.3);
        break;
    }
    const double fade = 0.001 * rate;
    for (std::size_t i = 0; i < n && static_cast<double>(i) < fade; ++i)
        x[i] *= 0.5 - 0.5 * std::cos(kPi * static_cast<double>(i) / fade);
    const double scale = peak / sample_peak(x);
    for (double& v : x)
        v *= scale;
    return x;
}

TEST(CeilingLimiter, LatencyStaysWithinItsBudgetAtEveryRate)
{
    const double rates[] = {1, 1000, 8000, 22050, 44100, 48000, 88200, 96000, 192000, 768000};
    for (double rate : rates)
    {
        SCOPED_TRACE(testing::Message() << rate << " Hz");
        const int sp = CeilingLimiter::latency_samples(CeilingLimiter::kSamplePeak, rate);
        const int tp = CeilingLimiter::latency_samples(CeilingLimiter::kTruePeak, rate);
        EXPECT_EQ(CeilingLimiter::latency_samples(CeilingLimiter::kOff, rate), 0);
        EXPECT_GE(sp, 1);
        EXPECT_GE(tp, sp);
        EXPECT_LE(sp, std::max(1.0, std::floor(0.001 * rate)));
        EXPECT_LE(tp, std::max(1.0, std::floor(0.0015 * rate)));
    }
}

// Below the ceiling the gain is exactly 1, so the output is the input shifted by latency(), bit
// for bit; above it the output is the shifted input times a gain in (0, 1].
TEST(CeilingLimiter, OutputIsTheInputDelayedByLatency)
{
    const double rates[] = {1000, 44100, 96000, 768000};
    for (double rate : rates)
        for (CeilingLimiter::Mode mode : {CeilingLimiter::kSamplePeak, CeilingLimiter::kTruePeak})
        {
            SCOPED_TRACE(testing::Message() << rate << " Hz, mode " << mode);
            CeilingLimiter stage;
            stage.set_mode(mode);
            stage.set_ceiling_db(-1);
            stage.setup(rate, 100);
            const int latency = stage.latency();
            ASSERT_EQ(latency, CeilingLimiter::latency_samples(mode, rate));
            std::vector<double> quiet = make_material(kPinkNoise, 44100, 0.05, 0.5);
            const std::vector<double> y = render(stage, quiet, 37);
            EXPECT_EQ(stage.block_reduction(), 0.0);
            for (std::size_t i = 0; i < quiet.size(); ++i)
                ASSERT_EQ(y[i], i < static_cast<std::size_t>(latency)
                                    ? 0.0
                                    : quiet[i - static_cast<std::size_t>(latency)])
                    << i;

            stage.reset();
            const std::vector<double> loud = make_material(kDrums, 44100, 0.2, 4);
            const std::vector<double> z = render(stage, loud, 37);
            for (std::size_t i = static_cast<std::size_t>(latency); i < loud.size(); ++i)
            {
                const double x = loud[i - static_cast<std::size_t>(latency)];
                if (std::fabs(x) < 1e-3)
                    continue;
                const double gain = z[i] / x;
                ASSERT_GT(gain, 0) << i;
                ASSERT_LE(gain, 1) << i;
            }
        }
}

// Driven 6 dB into the ceiling: sample-peak mode keeps every sample at or under it (exactly, in
// 64 and 32 bits), true-peak mode keeps the 16× true peak within 0.05 dB of it.
TEST(CeilingLimiter, HardMaterialStaysUnderTheCeiling)
{
    const double rates[] = {44100, 48000, 96000};
    double worst_overshoot_db[3] = {-100, -100, -100}; // per rate
    for (int m = kQuarterRateSine; m <= kNearNyquistSine; ++m)
    {
        double worst_material_db = -100;
        for (int r = 0; r < 3; ++r)
            for (double ceiling_db : {-0.1, -1.0, -6.0})
            {
                const Material material = static_cast<Material>(m);
                const double rate = rates[r];
                SCOPED_TRACE(testing::Message() << material_name(material) << ", " << rate
                                                << " Hz, " << ceiling_db << " dB");
                const double ceiling = db_to_linear(ceiling_db);
                const std::vector<double> x = make_material(material, rate, 0.25, ceiling * 2);

                CeilingLimiter stage;
                stage.set_ceiling_db(ceiling_db);
                stage.set_mode(CeilingLimiter::kSamplePeak);
                stage.setup(rate, 512);
                const std::vector<double> sp = render(stage, x);
                stage.reset();
                const std::vector<float> sp32 = render<float>(stage, x);
                EXPECT_LE(sample_peak(sp), ceiling);
                double peak32 = 0;
                for (float v : sp32)
                    peak32 = std::max(peak32, static_cast<double>(std::fabs(v)));
                EXPECT_LE(peak32, ceiling);
                EXPECT_GT(sample_peak(sp), ceiling * 0.95) << "the limiter gives too much away";

                stage.set_mode(CeilingLimiter::kTruePeak);
                stage.reset();
                const std::vector<double> tp = render(stage, x);
                EXPECT_LE(sample_peak(tp), ceiling);
                const double true_peak = true_peak_16x(tp, ceiling * 0.5);
                const double overshoot_db = linear_to_db(true_peak / ceiling);
                EXPECT_LE(overshoot_db, 0.05);
                EXPECT_GT(overshoot_db, -1.0) << "the detector gives too much away";
                worst_overshoot_db[r] = std::max(worst_overshoot_db[r], overshoot_db);
                worst_material_db = std::max(worst_material_db, overshoot_db);
            }
        std::printf("worst true-peak overshoot, %s: %+.4f dB\n",
                    material_name(static_cast<Material>(m)), worst_material_db);
    }
    std::printf("worst true-peak overshoot: 44.1 kHz %+.4f dB, 48 kHz %+.4f dB, 96 kHz %+.4f dB\n",
                worst_overshoot_db[0], worst_overshoot_db[1], worst_overshoot_db[2]);
}

// Samples alternating in sign, mirrored about a halfway point, sum up there to about 3 times
// their own level: well under the ceiling as samples, over it between. At levels from 12 to 8 dB
// under the ceiling the stage still limits (the input's true peak is up to 1.6 dB over); this
// is Nyquist itself, which any interpolator with a transition band reads only in part, hence
// the wider tolerance.
TEST(CeilingLimiter, QuietSamplesWithALoudIntersamplePeakStayUnderTheCeiling)
{
    const double rate = 48000;
    const double ceiling = db_to_linear(-1);
    for (double under_db = 8; under_db <= 12; under_db += 0.25)
    {
        SCOPED_TRACE(testing::Message() << under_db << " dB under the ceiling");
        const double level = ceiling * db_to_linear(-under_db);
        std::vector<double> x(static_cast<std::size_t>(0.1 * rate), 0.0);
        for (std::size_t at = 200; at + 200 < x.size(); at += 300)
            for (int k = 0; k < 40; ++k)
            {
                const double v = k % 2 == 0 ? level : -level;
                x[at - static_cast<std::size_t>(k)] = v;
                x[at + 1 + static_cast<std::size_t>(k)] = v;
            }
        const double input_db = linear_to_db(true_peak_16x(x, 0) / ceiling);
        CeilingLimiter stage;
        stage.set_mode(CeilingLimiter::kTruePeak);
        stage.set_ceiling_db(-1);
        stage.setup(rate, 128);
        const std::vector<double> y = render(stage, x, 128);
        const double output_db = linear_to_db(true_peak_16x(y, 0) / ceiling);
        EXPECT_LE(output_db, std::min(0.25, input_db))
            << "input's true peak " << input_db << " dB over the ceiling";
    }
}

// THD+N of a steady 1 kHz sine driven 4 dB into a −1 dB ceiling, once the gain has settled:
// least-squares fit of the fundamental (and DC), the residual against it.
TEST(CeilingLimiter, SteadySineKeepsLowDistortion)
{
    for (CeilingLimiter::Mode mode : {CeilingLimiter::kSamplePeak, CeilingLimiter::kTruePeak})
    {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        const double rate = 44100;
        const double amplitude = db_to_linear(3);
        std::vector<double> x(static_cast<std::size_t>(0.5 * rate));
        for (std::size_t i = 0; i < x.size(); ++i)
            x[i] = amplitude * std::sin(2 * kPi * 1000 * static_cast<double>(i) / rate);
        CeilingLimiter stage;
        stage.set_mode(mode);
        stage.set_ceiling_db(-1);
        stage.setup(rate, 512);
        const std::vector<double> y = render(stage, x, 512);

        const std::size_t from = x.size() / 2;
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (std::size_t i = from; i < y.size(); ++i)
        {
            const double w = 2 * kPi * 1000 * static_cast<double>(i) / rate;
            const double s = std::sin(w), co = std::cos(w);
            ss += s * s;
            sc += s * co;
            cc += co * co;
            ys += y[i] * s;
            yc += y[i] * co;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        double residual = 0, fundamental = 0;
        for (std::size_t i = from; i < y.size(); ++i)
        {
            const double w = 2 * kPi * 1000 * static_cast<double>(i) / rate;
            const double fit = a * std::sin(w) + b * std::cos(w);
            residual += (y[i] - fit) * (y[i] - fit);
            fundamental += fit * fit;
        }
        const double thdn_db = 10 * std::log10(residual / fundamental);
        std::printf("THD+N, mode %d: %.1f dB\n", mode, thdn_db);
        EXPECT_LT(thdn_db, -60);
        EXPECT_LE(sample_peak(y), db_to_linear(-1));
    }
}

// A quiet sine running while the mode goes Off → sample peak → true peak → Off: no step between
// samples is much larger than the sine's own, and the stage goes idle only after the last fade.
TEST(CeilingLimiter, ModeChangesCrossfadeWithoutClicks)
{
    const double rate = 48000;
    const double amplitude = 0.1;
    const double w = 2 * kPi * 1000 / rate;
    const std::size_t n = static_cast<std::size_t>(0.2 * rate);
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = amplitude * std::sin(w * static_cast<double>(i));
    CeilingLimiter stage;
    stage.setup(rate, 64);
    EXPECT_FALSE(stage.active());
    std::vector<double> y(n);
    const CeilingLimiter::Mode sequence[] = {CeilingLimiter::kSamplePeak, CeilingLimiter::kTruePeak,
                                             CeilingLimiter::kSamplePeak, CeilingLimiter::kOff};
    bool idle_after_off = false;
    for (std::size_t i = 0, block = 0; i < n; i += 48, ++block)
    {
        if (block % 40 == 10)
        {
            stage.set_mode(sequence[(block / 40) % 4]);
            EXPECT_EQ(stage.latency(),
                      CeilingLimiter::latency_samples(sequence[(block / 40) % 4], rate));
        }
        if (stage.active())
            stage.process(x.data() + i, y.data() + i, 48);
        else
            std::copy(x.begin() + static_cast<long>(i), x.begin() + static_cast<long>(i) + 48,
                      y.begin() + static_cast<long>(i));
        idle_after_off = idle_after_off ||
                         (stage.mode() == CeilingLimiter::kOff && block > 160 && !stage.active());
    }
    EXPECT_TRUE(idle_after_off);
    double step = 0;
    for (std::size_t i = 1; i < n; ++i)
        step = std::max(step, std::fabs(y[i] - y[i - 1]));
    const double own = amplitude * 2 * std::sin(w / 2);
    EXPECT_LE(step, own * 1.25);
}

// Random ceilings at random moments and random block lengths (past the largest block too) in
// both on-modes and both sample types: the output stays finite and under the highest ceiling in
// force within the ramp and the lookahead.
TEST(CeilingLimiter, RandomCeilingChangesStayUnderTheCeiling)
{
    const double rate = 44100;
    const std::vector<double> x = make_material(kDrums, rate, 0.6, 3);
    std::mt19937 random(11);
    for (CeilingLimiter::Mode mode : {CeilingLimiter::kSamplePeak, CeilingLimiter::kTruePeak})
        for (bool narrow : {false, true})
        {
            SCOPED_TRACE(testing::Message() << "mode " << mode << (narrow ? ", float" : ""));
            CeilingLimiter stage;
            stage.set_mode(mode);
            stage.setup(rate, 256);
            // The ceiling each sample may reach: the highest target set within the last
            // ramp + latency + 2 samples, or the one in force before them.
            std::vector<double> limit(x.size());
            const std::size_t settle = static_cast<std::size_t>(0.010 * rate) +
                                       static_cast<std::size_t>(stage.latency()) + 2;
            std::vector<double> y(x.size());
            std::vector<float> y32(x.size());
            std::vector<std::pair<std::size_t, double>> changes{{0, 1.0}};
            for (std::size_t i = 0; i < x.size();)
            {
                const int n = std::uniform_int_distribution<int>(1, 700)(random);
                const int count = static_cast<int>(
                    std::min<std::size_t>(static_cast<std::size_t>(n), x.size() - i));
                if (random() % 3 == 0)
                {
                    const double db = std::uniform_real_distribution<double>(-20, 0)(random);
                    stage.set_ceiling_db(db);
                    changes.emplace_back(i, db_to_linear(db));
                }
                if (narrow)
                    stage.process(x.data() + i, y32.data() + i, count);
                else
                    stage.process(x.data() + i, y.data() + i, count);
                EXPECT_GE(stage.block_reduction(), 0);
                EXPECT_LT(stage.block_reduction(), 1);
                i += static_cast<std::size_t>(count);
            }
            for (std::size_t i = 0; i < x.size(); ++i)
            {
                double allowed = 0;
                for (std::size_t k = 0; k < changes.size(); ++k)
                {
                    const bool in_force = k + 1 == changes.size() || changes[k + 1].first > i ||
                                          changes[k + 1].first + settle > i;
                    if (changes[k].first <= i && in_force)
                        allowed = std::max(allowed, changes[k].second);
                }
                const double v = narrow ? static_cast<double>(y32[i]) : y[i];
                ASSERT_TRUE(std::isfinite(v)) << i;
                ASSERT_LE(std::fabs(v), allowed) << i;
            }
        }
}

TEST(CeilingLimiter, ProcessingAndChangesDoNotAllocate)
{
    CeilingLimiter stage;
    stage.setup(96000, 128);
    const std::vector<double> x = make_material(kPinkNoise, 96000, 0.05, 2);
    std::vector<float> y(x.size());
    const long before = allocation_count();
    const CeilingLimiter::Mode modes[] = {CeilingLimiter::kTruePeak, CeilingLimiter::kSamplePeak,
                                          CeilingLimiter::kOff};
    for (std::size_t i = 0, k = 0; i + 300 <= x.size(); i += 300, ++k)
    {
        stage.set_mode(modes[k % 3]);
        stage.set_ceiling_db(-static_cast<double>(k % 7));
        stage.process(x.data() + i, y.data() + i, 300);
    }
    stage.reset();
    EXPECT_EQ(allocation_count() - before, 0);
}

TEST(CeilingLimiter, RejectsARateThatIsNotPositive)
{
    CeilingLimiter stage;
    stage.set_mode(CeilingLimiter::kTruePeak);
    stage.setup(48000, 64);
    for (double rate : {0.0, -44100.0, std::nan("")})
        EXPECT_THROW(stage.setup(rate, 64), std::invalid_argument);
    EXPECT_EQ(stage.latency(), CeilingLimiter::latency_samples(CeilingLimiter::kTruePeak, 48000));
}
} // namespace
