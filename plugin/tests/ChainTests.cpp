/*
 * Feeds known signals through the limiter's whole chain and checks the samples against a separate
 * implementation, a closed form or a second run. A test sets the five parameter values with Apply,
 * passes a signal to Run with the block lengths to cut it into, and reads the filter settings back
 * with Current. A new sample rate reaches the filters through ResetProcessing, which also clears
 * the gain history, so the gain then starts from zero. Comparisons are exact where two runs must
 * do the same arithmetic, and allow a tolerance where rounding can differ.
 */
#include "TestLimiter.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Attack, Release, Threshold, Softness, Makeup Gain.
using Values = std::vector<double>;
const Values kDefaults = {10.0, 10.0, 0.0, -2.0, 0.0};

// A signal that visits silence, quiet passages, loud peaks far over the threshold and fast
// changes in level.
std::vector<double> VariedSignal(std::size_t n)
{
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        const double t = static_cast<double>(i);
        // The squared sine swings the level between 0.005 and 1.605 about every 1496 samples, so
        // the gain has to fall and recover several times within one test signal.
        const double envelope = 0.005 + 1.6 * std::pow(std::sin(t * 0.0021), 2.0);
        x[i] = envelope * (std::sin(t * 0.07) + 0.4 * std::sin(t * 0.53 + 1.0));
        // Bursts last 40 samples and gaps 49. Their periods, 997 and 1500, differ from the
        // envelope's, so they meet it at changing levels.
        if (i % 997 < 40)
            x[i] *= 3.0; // short bursts
        if (i % 1500 > 1450)
            x[i] = 0.0; // gaps of silence
    }
    return x;
}

// The limiter written out from its formulas, one sample at a time, sharing no code with it.
class ReferenceLimiter
{
public:
    ReferenceLimiter(const Values& v, double fs)
    {
        // Turns a time into the share of the old gain kept per sample: 10 ms at 44100 Hz is 441
        // samples, giving exp(−1/441) ≈ 0.9977. A time of 0 keeps nothing, so the gain jumps
        // straight to its target.
        auto factor = [fs](double ms)
        { return ms == 0.0 ? 0.0 : std::exp(-1.0 / (ms * 0.001 * fs)); };
        fallFactor = factor(v[0]); // Attack: while the gain falls
        riseFactor = factor(v[1]); // Release: while the gain recovers
        // The threshold is compared with x², so its decibels divide by 10: −20 dB gives a
        // reciprocal of 100. The makeup gain below multiplies the amplitude and divides by 20.
        thresholdReciprocal = 1.0 / std::pow(10.0, v[2] / 10.0);
        const double s = std::pow(10.0, v[3]);
        volume = std::pow(10.0, v[4] / 20.0);
        table.resize(131072);
        // Entry 0 is set by hand because log10(0) is −∞ and the formula below would then add +∞
        // and −∞, giving NaN.
        table[0] = 1.0;
        for (int i = 1; i < 131072; ++i)
        {
            // Entry i stands for a power of i/64 times the threshold. Far below the threshold the
            // root cancels the level and the gain nears 1; far above it the gain nears
            // 10^(−level/20), which holds the output at the threshold. At entry 64, level 0, a
            // knee width of 0.01 gives 10^(−0.1/40) ≈ 0.994.
            const double level = 10.0 * std::log10(i * 0.015625);
            table[static_cast<std::size_t>(i)] =
                std::pow(10.0, (std::sqrt(level * level + s) + level) / -40.0);
        }
    }

    double Step(double x)
    {
        const double power = x * x;
        const double scaled = thresholdReciprocal * power * 64.0;
        // The comparison comes before the cast because converting an out-of-range double to an
        // integer is undefined. NaN fails it too and takes the last entry. With Threshold −40 dB
        // the table ends at a power of 0.2048, so loud parts of the test signal do reach that
        // entry.
        const std::size_t j = scaled < 131072.0 ? static_cast<std::size_t>(scaled) : 131071;
        const double g = table[j];
        const double k = g < h ? fallFactor : riseFactor;
        // The new gain is stored before it is applied, so a peak is already reduced on its own
        // sample when the factor is 0.
        h = (1.0 - k) * g + k * h;
        return h * x * volume;
    }

private:
    double fallFactor;
    double riseFactor;
    double thresholdReciprocal;
    double volume;
    std::vector<double> table;
    double h = 0.0;
};

// The tolerance scales with the expected sample, so an expected 0 demands exactly 0. ASSERT leaves
// only this helper; the calling test goes on.
void ExpectRelativelyClose(const std::vector<double>& got, const std::vector<double>& want)
{
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_LE(std::abs(got[i] - want[i]), 1e-12 * std::abs(want[i])) << "sample " << i;
}
} // namespace

TEST(Chain, MatchesTheFormulas)
{
    struct Case
    {
        Values values;
        double fs;
        std::vector<int> blocks;
    };
    const Case cases[] = {
        {kDefaults, 44100.0, {4096}},
        {{0.0, 10.0, -0.1, -2.0, 0.0}, 48000.0, {64}}, // brick wall
        {{0.5, 80.0, -20.0, -4.0, 12.0}, 96000.0, {1, 17, 300, 5}},
        {{100.0, 0.0, -40.0, 0.0, 40.0}, 22050.5, {512, 33}},
        {{3.3, 47.1, -6.0, -1.3, 6.0}, 44100.0, {128}},
    };
    const std::vector<double> x = VariedSignal(6000);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "Attack " << c.values[0] << " fs " << c.fs);
        TestLimiter limiter;
        limiter.SetSampleRate(c.fs);
        limiter.Apply(c.values);
        // Brings the chain to the case's rate and clears its gain history, matching the reference,
        // which starts with h = 0.
        limiter.ResetProcessing();
        std::vector<double> out;
        limiter.Run(x, out, c.blocks);

        ReferenceLimiter reference(c.values, c.fs);
        std::vector<double> want;
        for (double sample : x)
            want.push_back(reference.Step(sample));
        ExpectRelativelyClose(out, want);
    }
}

// With both times 0 the smoother passes the table gain straight through, so the first sample is
// already settled and later ones must equal it exactly. A power of 1 is 3.98 times the threshold,
// for a gain of about 0.502.
TEST(Chain, ConstantInputSettlesSixDecibelsDown)
{
    TestLimiter limiter;
    limiter.Apply({0.0, 0.0, -6.0, -2.0, 0.0});
    std::vector<double> out;
    limiter.Run(std::vector<double>(256, 1.0), out);
    EXPECT_NEAR(out[0], 0.5, 0.005); // entry trunc(64 ÷ 10^−0.6) = 254 of the table
    for (double y : out)
        EXPECT_EQ(y, out[0]);
}

TEST(Chain, SilenceStaysSilent)
{
    const Values sets[] = {kDefaults, {0.0, 0.0, -40.0, -4.0, 40.0}, {100.0, 100.0, 0.0, 0.0, 0.0}};
    for (const Values& v : sets)
    {
        TestLimiter limiter;
        limiter.Apply(v);
        std::vector<double> out;
        limiter.Run(std::vector<double>(1000, 0.0), out, {100, 7});
        EXPECT_EQ(out, std::vector<double>(1000, 0.0));
    }
}

// Makeup gain comes after the gain computation, so it must not alter how far the limiter pulls
// down. 6 dB is a factor of 10^0.3 ≈ 1.995.
TEST(Chain, MakeupGainScalesTheOutput)
{
    const std::vector<double> x = VariedSignal(3000);
    TestLimiter flat;
    flat.Apply({5.0, 20.0, -10.0, -2.0, 0.0});
    TestLimiter boosted;
    boosted.Apply({5.0, 20.0, -10.0, -2.0, 6.0});
    std::vector<double> a, b;
    flat.Run(x, a);
    boosted.Run(x, b);
    const double gain = std::pow(10.0, 0.3);
    for (std::size_t i = 0; i < x.size(); ++i)
        ASSERT_NEAR(b[i], a[i] * gain, 1e-12 * std::abs(a[i] * gain));
}

TEST(Chain, InPlaceBuffersGiveTheSameOutput)
{
    const std::vector<double> x = VariedSignal(3000);
    TestLimiter separate;
    std::vector<double> out;
    separate.Run(x, out, {256});

    TestLimiter inPlace;
    std::vector<double> buffer = x;
    inPlace.Run(buffer, buffer, {256});
    EXPECT_EQ(buffer, out);
}

// The smoothed gain must carry over from one block to the next. Equality is exact, since cutting
// the signal differently may not change even the rounding.
TEST(Chain, BlockLengthsDoNotChangeTheOutput)
{
    const std::vector<double> x = VariedSignal(5000);
    TestLimiter whole;
    std::vector<double> once;
    whole.Run(x, once, {5000});

    // Growing and shrinking blocks, also shorter than the history and single samples.
    TestLimiter pieces;
    std::vector<double> split;
    pieces.Run(x, split, {512, 1, 256, 3, 1024, 2, 700});
    EXPECT_EQ(split, once);
}

TEST(Chain, OtherIndicesChangeNothing)
{
    TestLimiter limiter;
    limiter.Apply({20.0, 30.0, -12.0, -3.0, 6.0});
    const TestLimiter::Settings before = limiter.Current();
    // 5 equals kNumParams, the first index past the parameters.
    for (int idx : {5, 6, 100, -1})
        limiter.ParameterChanged(idx);
    EXPECT_TRUE(limiter.Current() == before);
}

TEST(Chain, SmootherFactorsFollowTheSampleRate)
{
    struct Case
    {
        double fs;
        int rate;
    };
    const Case cases[] = {{48000.0, 48000}, {44100.0, 44100}, {44100.9, 44100}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.fs);
        TestLimiter limiter;
        limiter.Apply({10.0, 25.0, 0.0, -2.0, 0.0});
        limiter.SetSampleRate(c.fs);
        limiter.ResetProcessing();
        // Filters run at whole hertz, the time constants use the exact rate; Attack 10 ms sets
        // the factor used while the gain falls.
        EXPECT_EQ(limiter.Current().rate, c.rate);
        EXPECT_DOUBLE_EQ(limiter.Current().releaseFactor, std::exp(-1.0 / (0.01 * c.fs)));
        EXPECT_DOUBLE_EQ(limiter.Current().attackFactor, std::exp(-1.0 / (0.025 * c.fs)));
        // Applying the two times again must reproduce what the reset computed, so both paths have
        // to use the same exact rate.
        const TestLimiter::Settings reset = limiter.Current();
        limiter.ParameterChanged(ZarvoLimiter::kAttack);
        limiter.ParameterChanged(ZarvoLimiter::kRelease);
        EXPECT_TRUE(limiter.Current() == reset);
    }
    // Here no reset follows the rate change: the parameter hook alone must pick up 48000 Hz, where
    // 10 ms is 480 samples.
    TestLimiter limiter;
    limiter.SetSampleRate(48000.0);
    limiter.Apply({10.0, 10.0, 0.0, -2.0, 0.0});
    EXPECT_DOUBLE_EQ(limiter.Current().releaseFactor, std::exp(-1.0 / 480.0));
}

// The sign of zero matters: −1 divided by −0 is +∞, and its exponential would be an infinite
// factor instead of 0.
TEST(Chain, ZeroTimesFollowAtOnce)
{
    TestLimiter limiter;
    limiter.Apply({0.0, 0.0, 0.0, -2.0, 0.0});
    EXPECT_EQ(limiter.Current().releaseFactor, 0.0);
    EXPECT_EQ(limiter.Current().attackFactor, 0.0);

    // A stored −0 is a time of 0 as well, also when the rate is reset.
    limiter.Apply({-0.0, -0.0, 0.0, -2.0, 0.0});
    limiter.ResetProcessing();
    EXPECT_EQ(limiter.Current().releaseFactor, 0.0);
    EXPECT_EQ(limiter.Current().attackFactor, 0.0);
}

TEST(Chain, FadesInAfterReset)
{
    TestLimiter limiter;
    limiter.Apply(kDefaults);
    limiter.ResetProcessing();
    std::vector<double> out;
    limiter.Run(std::vector<double>(2000, 0.1), out, {300});
    // The power 0.01 reads table entry 0 (gain 1), so the smoothed gain rises from 0 with the
    // factor Release drives: 1 − k^(n + 1).
    const double k = std::exp(-1.0 / (10.0 * 0.001 * 44100.0));
    // With k ≈ 0.9977 the first output is about 0.00023; at n = 440, one time constant in, it is
    // 0.1 × (1 − 1/e) ≈ 0.063.
    for (std::size_t n : {0u, 1u, 440u, 1999u})
        EXPECT_NEAR(out[n], 0.1 * (1.0 - std::pow(k, n + 1.0)), 1e-13) << n;
    for (std::size_t n = 1; n < out.size(); ++n)
        ASSERT_GT(out[n], out[n - 1]);
    EXPECT_LT(out.back(), 0.1);

    // A reset clears the history again.
    std::vector<double> again;
    limiter.ResetProcessing();
    limiter.Run(std::vector<double>(1, 0.1), again);
    // One sample is enough: with the old history kept it would be near 0.099.
    EXPECT_EQ(again[0], out[0]);
}

TEST(Chain, NonFiniteInputDoesNotPoisonLaterOutput)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> x = VariedSignal(12000);
    const std::vector<double> clean = x;
    x[100] = nan;
    x[300] = inf;
    x[301] = -inf;
    x[700] = 1e300; // its square overflows

    TestLimiter spoiled;
    spoiled.Apply(kDefaults);
    std::vector<double> out;
    spoiled.Run(x, out, {256});
    // Checking starts just after the last spoiled sample, 700; the outputs up to there may
    // themselves be non-finite.
    for (std::size_t i = 701; i < out.size(); ++i)
        ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;

    // Once the smoother has recovered (Release 10 ms, 441 samples per time constant) the output
    // is that of the clean signal again.
    TestLimiter reference;
    reference.Apply(kDefaults);
    std::vector<double> want;
    reference.Run(clean, want, {256});
    // Attack and Release are both 10 ms, so a gain error shrinks by the same factor whether the
    // gain falls or rises. After 10300 samples, about 23 time constants, it is below 1e-10.
    for (std::size_t i = 11000; i < out.size(); ++i)
        ASSERT_NEAR(out[i], want[i], 1e-9) << "sample " << i;
}

// Truncating 0.5 to whole hertz gives the filters a rate of 0, which must yield zeros and no
// exception.
TEST(Chain, RateBelowOneHertzGivesSilence)
{
    TestLimiter limiter;
    limiter.SetSampleRate(0.5);
    limiter.ResetProcessing();
    std::vector<double> out;
    EXPECT_NO_THROW(limiter.Run(std::vector<double>(64, 0.5), out));
    EXPECT_EQ(out, std::vector<double>(64, 0.0));
}
