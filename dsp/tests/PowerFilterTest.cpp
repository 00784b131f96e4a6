#include "dsp/PowerFilter.h"

#include "FilterRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace
{
using Zarvo::PowerFilter;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargest = std::numeric_limits<double>::max();

TEST(PowerFilter, WithoutMemoryOutputsTheSquare)
{
    PowerFilter<double> power(1);
    EXPECT_EQ(run_filter(power, {0.5, -2.0, 0.0, 3.0, 1e-3}),
              (std::vector<double>{0.25, 4.0, 0.0, 9.0, 1e-3 * 1e-3}));
}

// y = 1 − 0.5^(i+1) for a constant 1 from zero history: exact in binary, whatever the blocks.
TEST(PowerFilter, MemoryContinuesAcrossBlocks)
{
    PowerFilter<double> power(1);
    power.set_memory_factor(0.5);
    const std::vector<double> output =
        run_filter(power, std::vector<double>(40, 1.0), {3, 1, 16, 4});
    for (std::size_t i = 0; i < output.size(); ++i)
        EXPECT_EQ(output[i], 1.0 - std::ldexp(1.0, -static_cast<int>(i + 1))) << "sample " << i;
}

TEST(PowerFilter, MemoryFactorRange)
{
    PowerFilter<double> power(1);
    for (double accepted : {0.0, 0.99})
    {
        power.set_memory_factor(accepted);
        EXPECT_EQ(power.memory_factor(), accepted);
    }
    for (double refused : {1.0, -0.1, 1.5, std::numeric_limits<double>::quiet_NaN()})
    {
        SCOPED_TRACE(refused);
        try
        {
            power.set_memory_factor(refused);
            ADD_FAILURE() << "accepted";
        }
        catch (const std::out_of_range& error)
        {
            EXPECT_STREQ(error.what(), "Memory factor must be a positive value less than 1 (so "
                                       "that it doesn't diverge)");
        }
        EXPECT_EQ(power.memory_factor(), 0.99);
    }
}

// An infinite or NaN input is as loud as it gets for one sample; the samples after it are
// powers again, not NaN.
TEST(PowerFilter, NonFiniteInputDoesNotPoisonLaterOutput)
{
    PowerFilter<double> plain(1);
    const std::vector<double> squares = run_filter(plain, {1.0, kInf, 0.5, kNaN, 2.0, 1e200, 3.0});
    EXPECT_EQ(squares[0], 1.0);
    EXPECT_EQ(squares[1], kInf);
    EXPECT_EQ(squares[2], 0.25);
    EXPECT_TRUE(std::isnan(squares[3]));
    EXPECT_EQ(squares[4], 4.0);
    EXPECT_EQ(squares[5], kInf);
    EXPECT_EQ(squares[6], 9.0);

    for (double loud : {kInf, kNaN, 1e200})
    {
        SCOPED_TRACE(loud);
        PowerFilter<double> smoothed(1);
        smoothed.set_memory_factor(0.5);
        std::vector<double> input(1200, 0.0);
        input[1] = loud;
        const std::vector<double> output = run_filter(smoothed, input);
        EXPECT_EQ(output[1], kLargest);
        EXPECT_EQ(output[2], 0.5 * kLargest);
        EXPECT_LT(output.back(), 1e-20); // decays as after any loud peak
    }
}

// A NaN left in the history while the memory factor was 0 is not read back later either.
TEST(PowerFilter, NonFiniteHistoryRecoversWhenMemoryIsTurnedOn)
{
    PowerFilter<double> power(1);
    EXPECT_TRUE(std::isnan(run_filter(power, {kNaN}).back()));
    power.set_memory_factor(0.5);
    const std::vector<double> output = run_filter(power, std::vector<double>(1200, 0.0));
    EXPECT_EQ(output.front(), kLargest);
    EXPECT_LT(output.back(), 1e-20);
}
} // namespace
