#include "dsp/GainLimiterFilter.h"

#include "FilterRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace
{
using Zarvo::GainLimiterFilter;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The curve as written, evaluated entry by entry with the standard library.
double formula_entry(int i, double s)
{
    if (i == 0)
        return 1.0;
    const double level = 10 * std::log10(i * 0.015625);
    return std::pow(10.0, (std::sqrt(level * level + s) + level) / -40);
}

TEST(GainLimiterFilter, InputReadsEntryOfPowerOverThreshold)
{
    struct Case
    {
        double threshold, power;
        int entry;
    };
    const Case cases[] = {
        {1.0, 0.0, 0},          {1.0, 1.0 / 64 - 1e-9, 0}, // below threshold ÷ 64
        {1.0, -1e-3, 0},                                   // truncates to 0, not negative
        {1.0, 1.0, 64},         {0.5, 1.0, 128},           {1.0, 2.0, 128},
        {1.0, 2047.99, 131071}, // just below the end of the table
        {1.0, 2048.0, 131071},  // first index past it
        {1.0, 5000.0, 131071},  {1.0, -1.0, 131071},       {1.0, -kInf, 131071},
        {1.0, kInf, 131071},    {1.0, kNaN, 131071},       {1.0, 1e300, 131071}, // no 32-bit index
        {1e-307, 1.0, 131071}, // the product overflows
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.power << " over " << c.threshold);
        GainLimiterFilter<double> limiter(1);
        limiter.set_threshold_factor(c.threshold);
        // Three samples: a pair goes through the vector loop, the last one through the scalar.
        const double gain = limiter.gain_table()[static_cast<std::size_t>(c.entry)];
        EXPECT_EQ(run_filter(limiter, {c.power, c.power, c.power}),
                  (std::vector<double>{gain, gain, gain}));
    }
}

TEST(GainLimiterFilter, TableMatchesFormulaOnEveryEntry)
{
    // The last two knees are so wide that part of the curve lies below 10^-300.
    for (double s : {1e-4, 0.01, 1.0, 1e3, 1.54e8, 1e30})
    {
        SCOPED_TRACE(testing::Message() << "softness " << s);
        GainLimiterFilter<double> limiter(1);
        limiter.set_softness_factor(s);
        const std::vector<double>& table = limiter.gain_table();
        ASSERT_EQ(table.size(), 131072u);
        int mismatches = 0;
        for (int i = 0; i < 131072; ++i)
        {
            const double expected = formula_entry(i, s);
            if (!(std::fabs(table[static_cast<std::size_t>(i)] - expected) <= 1e-12 * expected) &&
                ++mismatches <= 3)
                ADD_FAILURE() << "entry " << i << ": " << table[static_cast<std::size_t>(i)]
                              << " instead of " << expected;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(GainLimiterFilter, KneeValuesForSoftnessOneHundredth)
{
    struct Case
    {
        int entry;
        double decibels, tolerance;
    };
    const Case cases[] = {
        {0, 0.0, 0.0},          {64, -0.05, 1e-9}, // at the threshold: −√s ÷ 2
        {128, -3.0, 0.02},                         // 3 dB above
        {6400, -20.0, 0.001},                      // 20 dB above
        {131071, -33.11, 0.01},                    // the last entry
    };
    GainLimiterFilter<double> limiter(1);
    limiter.set_softness_factor(0.01);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "entry " << c.entry);
        const double gain = limiter.gain_table()[static_cast<std::size_t>(c.entry)];
        EXPECT_NEAR(20 * std::log10(gain), c.decibels, c.tolerance);
    }
}

TEST(GainLimiterFilter, SettersRefuseNonPositiveValues)
{
    GainLimiterFilter<double> limiter(1);
    limiter.set_threshold_factor(0.5);
    limiter.set_softness_factor(0.01);
    const std::vector<double> table = limiter.gain_table();
    for (double refused : {0.0, -1.0})
    {
        SCOPED_TRACE(refused);
        try
        {
            limiter.set_threshold_factor(refused);
            ADD_FAILURE() << "threshold accepted";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "Threshold factor must be strictly positive value");
        }
        try
        {
            limiter.set_softness_factor(refused);
            ADD_FAILURE() << "softness accepted";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "Softness factor must be strictly positive value");
        }
    }
    EXPECT_EQ(limiter.threshold_reciprocal(), 2.0);
    EXPECT_EQ(limiter.softness_factor(), 0.01);
    EXPECT_EQ(limiter.gain_table(), table);
}
} // namespace

namespace
{
// A deferred softness change reads, at every sample, the entry a complete rebuild gives: blocks
// that touch a few slices, then the whole table, then a second change before the first is
// finished. The table completes itself within a bounded number of blocks.
TEST(GainLimiterFilter, DeferredSoftnessChangeReadsRebuiltEntries)
{
    std::vector<double> powers(4096);
    for (std::size_t i = 0; i < powers.size(); ++i)
        powers[i] = 2100.0 * std::fabs(std::sin(0.001 * static_cast<double>(i * i))); // all slices
    const std::vector<double> quiet(256, 0.5);

    GainLimiterFilter<double> deferred(1), rebuilt(1);
    deferred.set_threshold_factor(0.8);
    rebuilt.set_threshold_factor(0.8);
    run_filter(deferred, quiet);
    run_filter(rebuilt, quiet);
    for (double s : {0.01, 3.0, 1e30})
    {
        SCOPED_TRACE(testing::Message() << "softness " << s);
        deferred.set_softness_factor_deferred(s);
        rebuilt.set_softness_factor(s);
        EXPECT_EQ(deferred.softness_factor(), s);
        EXPECT_EQ(run_filter(deferred, quiet, {32}), run_filter(rebuilt, quiet, {32}));
        EXPECT_EQ(run_filter(deferred, powers, {32, 1, 500}),
                  run_filter(rebuilt, powers, {32, 1, 500}));
    }
    // Changed back and forth within a block: the last value counts.
    deferred.set_softness_factor_deferred(0.5);
    deferred.set_softness_factor_deferred(0.02);
    rebuilt.set_softness_factor(0.02);
    EXPECT_EQ(run_filter(deferred, powers, {64}), run_filter(rebuilt, powers, {64}));
    EXPECT_EQ(deferred.gain_table(), rebuilt.gain_table());
    EXPECT_THROW(deferred.set_softness_factor_deferred(0.0), std::out_of_range);
    EXPECT_EQ(deferred.softness_factor(), 0.02);
}

TEST(GainLimiterFilter, DeferredTableCompletesWithinBoundedBlocks)
{
    // Silence reads slice 0; each block does a few more.
    constexpr int slices = 131072 / GainLimiterFilter<double>::slice_size;
    const int extra = GainLimiterFilter<double>::extra_slices(32);
    const int blocks = (slices - 1 + extra - 1) / extra;
    GainLimiterFilter<double> deferred(1), rebuilt(1);
    deferred.set_softness_factor_deferred(0.3);
    rebuilt.set_softness_factor(0.3);
    EXPECT_FALSE(deferred.gain_table_complete());
    run_filter(deferred, std::vector<double>(32 * (blocks - 1), 0.0), {32});
    EXPECT_FALSE(deferred.gain_table_complete());
    run_filter(deferred, std::vector<double>(32, 0.0), {32});
    EXPECT_TRUE(deferred.gain_table_complete());
    EXPECT_EQ(deferred.gain_table(), rebuilt.gain_table());
}
} // namespace
