/*
 * Pins down what a host and a saved project can observe of the limiter: identity, parameter table,
 * stored state, presets and the decibel reading. The tests build their own TestLimiter, so none
 * depends on another's changes. State is checked by serializing into a chunk and reading the
 * doubles back, while Current() shows whether a preset or state load also reached the filter
 * settings derived from the values.
 */
#include "TestLimiter.h"
#include "ZarvoVersion.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
// Returns the stored parameters in chunk order, so one vector comparison checks their values,
// order and count together.
std::vector<double> Stored(TestLimiter& limiter)
{
    IStateChunk chunk;
    EXPECT_TRUE(limiter.SerializeParams(chunk));
    std::vector<double> values;
    double v = 0.0;
    // GetDouble returns the position after the value it read, which feeds the next call; a result
    // of zero or less ends the loop, before the push, so a failed read adds nothing.
    for (int pos = 0; (pos = chunk.GetDouble(v, pos)) > 0;)
        values.push_back(v);
    return values;
}

// Joins the formatted value and the label with one space. A label of "-" is kept as text, hence
// results such as "-3.0 -".
std::string HostText(const IPlugParameter& param, double normalized)
{
    char text[32];
    param.FormatValue(normalized, true, text);
    return std::string(text) + " " + param.Label();
}
} // namespace

TEST(Limiter, Identity)
{
    TestLimiter limiter;
    EXPECT_STREQ(limiter.EffectName(), "ZarvoLimiter");
    EXPECT_STREQ(limiter.ProductName(), "");
    EXPECT_STREQ(limiter.ManufacturerName(), "Vostrel");
    EXPECT_EQ(limiter.Version(), ZARVO_VERSION_PACKED); // the project's version (1.0.0: 0x00010000)
    EXPECT_EQ(limiter.UniqueID(), 0x71383267u);
    EXPECT_EQ(limiter.ManufacturerID(), 0x566F7352u); // 'V' 'o' 's' 'R'
    EXPECT_EQ(limiter.GetApiKind(), 1);
    EXPECT_EQ(limiter.InputChannelCount(), 1);
    EXPECT_EQ(limiter.OutputChannelCount(), 1);
    EXPECT_TRUE(limiter.LegalIO(1, 1));
    EXPECT_FALSE(limiter.IsInstrument());
    EXPECT_FALSE(limiter.AcceptsMidi());
    EXPECT_EQ(limiter.LatencySamples(), 0);
    EXPECT_EQ(limiter.PresetCount(), 2);
    EXPECT_STREQ(limiter.PresetName(0), "Custom");
    EXPECT_STREQ(limiter.PresetName(1), "Brick wall limiter");
}

TEST(Limiter, Parameters)
{
    struct Case
    {
        const char* name;
        const char* label;
        double defaultValue;
        double minimum;
        double maximum;
    };
    // Rows must stand in parameter index order, because the loop below pairs cases[i] with
    // Param(i).
    const Case cases[] = {
        {"Attack", "ms", 10.0, 0.0, 100.0},   {"Release", "ms", 10.0, 0.0, 100.0},
        {"Threshold", "dB", 0.0, -40.0, 0.0}, {"Softness", "-", -2.0, -4.0, 0.0},
        {"Makeup Gain", "-", 0.0, 0.0, 40.0},
    };
    TestLimiter limiter;
    // Fatal on mismatch, since the code below dereferences parameters by index. The 8 are the five
    // stored knobs plus ceiling mode, ceiling and reading.
    ASSERT_EQ(limiter.ParamCount(), 8);
    EXPECT_EQ(limiter.StoredParamCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        const Case& c = cases[i];
        const IPlugParameter& p = *limiter.Param(i);
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(p.Name(), c.name);
        EXPECT_STREQ(p.Label(), c.label);
        EXPECT_STREQ(p.Group(), "");
        EXPECT_EQ(p.Kind(), kParamContinuous);
        EXPECT_EQ(p.Default(), c.defaultValue);
        EXPECT_EQ(p.Min(), c.minimum);
        EXPECT_EQ(p.Max(), c.maximum);
        EXPECT_EQ(p.Curve(), 2.0);
        EXPECT_EQ(p.Precision(), 1);
        EXPECT_TRUE(p.Automatable());
    }

    // After the knobs, outside the state chunk and the presets: the ceiling and the reading.
    const IPlugParameter& mode = *limiter.Param(ZarvoLimiter::kCeilingMode);
    EXPECT_STREQ(mode.Name(), "Ceiling Mode");
    EXPECT_EQ(mode.Kind(), kParamList);
    EXPECT_EQ(mode.Value(), 0.0);
    ASSERT_EQ(mode.ValueTextCount(), 3);
    EXPECT_STREQ(mode.ValueText(0), "Off");
    EXPECT_STREQ(mode.ValueText(1), "Sample peak");
    EXPECT_STREQ(mode.ValueText(2), "True peak");
    const IPlugParameter& ceiling = *limiter.Param(ZarvoLimiter::kCeiling);
    EXPECT_STREQ(ceiling.Name(), "Ceiling");
    EXPECT_EQ(HostText(ceiling, ceiling.NormalizeValue(-1.0)), "-1.0 dB");
    EXPECT_EQ(ceiling.Min(), -20.0);
    EXPECT_EQ(ceiling.Max(), 0.0);
    EXPECT_EQ(ceiling.Curve(), 1.0);
    const IPlugParameter& reading = *limiter.Param(ZarvoLimiter::kGainReduction);
    EXPECT_STREQ(reading.Name(), "Gain Reduction");
    EXPECT_TRUE(reading.IsOutput());
    EXPECT_FALSE(reading.Automatable());
    EXPECT_EQ(reading.Max(), 60.0);
}

TEST(Limiter, FreshPluginStoresTheDefaults)
{
    TestLimiter limiter;
    EXPECT_EQ(Stored(limiter), (std::vector<double>{10.0, 10.0, 0.0, -2.0, 0.0}));
}

TEST(Limiter, HostSeesCurvedValues)
{
    TestLimiter limiter;
    // Curve 2 squares the normalized value before scaling it to the range: 0.5 gives 0.25, so
    // Attack is 0 + 0.25 * 100 = 25 and Softness below is -4 + 0.25 * 4 = -3.
    EXPECT_EQ(HostText(*limiter.Param(ZarvoLimiter::kAttack), 0.5), "25.0 ms");
    EXPECT_EQ(HostText(*limiter.Param(ZarvoLimiter::kThreshold), 0.0), "-40.0 dB");
    EXPECT_EQ(HostText(*limiter.Param(ZarvoLimiter::kThreshold), 1.0), "0.0 dB");
    EXPECT_EQ(HostText(*limiter.Param(ZarvoLimiter::kSoftness), 0.5), "-3.0 -");

    IPlugParameter& softness = *limiter.Param(ZarvoLimiter::kSoftness);
    // The inverse direction takes the root: the default -2 lies halfway between -4 and 0, so its
    // normalized value is sqrt(0.5), about 0.707.
    EXPECT_DOUBLE_EQ(softness.NormalizedValue(), std::sqrt(0.5));
    softness.SetFromNormalized(0.5);
    EXPECT_EQ(softness.Value(), -3.0);
    IPlugParameter& threshold = *limiter.Param(ZarvoLimiter::kThreshold);
    threshold.SetFromNormalized(0.0);
    EXPECT_EQ(threshold.Value(), -40.0);
    threshold.SetFromNormalized(1.0);
    EXPECT_EQ(threshold.Value(), 0.0);
}

TEST(Limiter, BrickWallPreset)
{
    TestLimiter limiter;
    // Each value differs from both presets, so a parameter that a load left untouched would show
    // up in the comparisons.
    limiter.Apply({55.0, 80.0, -30.0, -4.0, 12.0});
    ASSERT_TRUE(limiter.LoadPreset(1));
    EXPECT_EQ(Stored(limiter), (std::vector<double>{0.0, 10.0, -0.1, -2.0, 0.0}));
    const TestLimiter::Settings s = limiter.Current();
    EXPECT_EQ(s.releaseFactor, 0.0); // Attack 0 ms: the gain falls at once
    // The threshold is a power ratio, decibels over 10: -0.1 dB gives 10^-0.01, and the filter
    // holds its reciprocal.
    EXPECT_DOUBLE_EQ(s.thresholdReciprocal, 1.0 / std::pow(10.0, -0.01));
    // Softness is an exponent of ten: -2 gives 0.01.
    EXPECT_DOUBLE_EQ(s.softnessFactor, 0.01);
    EXPECT_EQ(s.volume, 1.0);

    ASSERT_TRUE(limiter.LoadPreset(0));
    // Slot 0 brings back the defaults, not the values applied before preset 1 was loaded.
    EXPECT_EQ(Stored(limiter), (std::vector<double>{10.0, 10.0, 0.0, -2.0, 0.0}));
    EXPECT_STREQ(limiter.PresetName(0), "Custom"); // filled slots never become user presets
}

TEST(Limiter, StoredStateIsClamped)
{
    TestLimiter limiter;
    IStateChunk chunk;
    for (double v : {10.0, 10.0, 0.0, -2.0, 55.0})
        chunk.PutDouble(v);
    // The return value is the position after the last read: five doubles of 8 bytes make 40. The
    // 55 exceeds the makeup maximum and must come back as 40.
    EXPECT_EQ(limiter.UnserializeParams(chunk, 0), 40);
    EXPECT_EQ(limiter.Param(ZarvoLimiter::kMakeupGain)->Value(), 40.0);
    // Makeup is an amplitude factor, decibels over 20: 10^(40/20) = 100. No ParameterChanged call
    // is made here, so loading the state must itself update the filter.
    EXPECT_DOUBLE_EQ(limiter.Current().volume, 100.0);
}

TEST(Limiter, ReductionReadingInDecibels)
{
    for (const double gain : {1.0, 1.5, 0.999999, 0.9, 0.70710678, 0.5, 0.31, 0.1, 0.0123, 0.00101})
    {
        SCOPED_TRACE(gain);
        // Gains of 1 and above count as no reduction, so 1.5 reads 0 rather than a negative
        // number; 0.5 reads about 6.02 dB.
        const double exact = gain >= 1.0 ? 0.0 : -20.0 * std::log10(gain);
        EXPECT_NEAR(LimiterParams::ReductionDb(gain), exact, 1e-3);
    }
    // A gain of 0.001 is exactly 60 dB, the maximum of the reading parameter. Smaller, zero,
    // negative and NaN gains must all give that same finite value.
    for (const double beyond : {0.001, 1e-9, 0.0, -1.0, std::nan("")})
        EXPECT_EQ(LimiterParams::ReductionDb(beyond), 60.0);
}
