/*
 * Feeds short signals to a one-channel smoother and compares its output, mostly by exact equality.
 * A rising or equal input uses the attack factor and a falling one the release factor; the factor
 * is the share of the previous output that is kept, so 0 follows the input and 1 holds the output.
 * The previous output starts at 0 and survives from one run_filter call to the next on the same
 * object, so a test that needs a fresh start builds a new Smoother.
 */
#include "dsp/AttackReleaseFilter.h"

#include "FilterRun.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <stdexcept>
#include <vector>

namespace
{
using Zarvo::AttackReleaseFilter;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kLargest = std::numeric_limits<double>::max();

struct Smoother : AttackReleaseFilter<double>
{
    Smoother(double attack, double release) : AttackReleaseFilter<double>(1)
    {
        set_attack_factor(attack);
        set_release_factor(release);
    }
};

// A gain-like signal with rises, falls, plateaus and a repeated value.
std::vector<double> wobble(std::size_t n)
{
    std::vector<double> x(n);
    // The sine repeats about every 126 samples and the scale every 97, so the two drift against
    // each other. Values stay within 0.1 to 0.9, and the swing shrinks from 0.4 to 0.08 at sample
    // 60 of each 97.
    for (std::size_t i = 0; i < n; ++i)
        x[i] = 0.5 + 0.4 * std::sin(0.05 * static_cast<double>(i)) * (i % 97 < 60 ? 1.0 : 0.2);
    return x;
}

TEST(AttackReleaseFilter, StepResponses)
{
    struct Case
    {
        double attack, release;
        std::vector<double> input, output;
    };
    const Case cases[] = {
        {0.0, 0.0, {0.3, -1.0, 2.0, 2.0, 0.0}, {0.3, -1.0, 2.0, 2.0, 0.0}},  // follows at once
        {1.0, 1.0, {0.3, -1.0, 2.0, 1e300, 5.0}, {0.0, 0.0, 0.0, 0.0, 0.0}}, // frozen at history
        {0.5,
         0.0,
         {1, 1, 1, 1, 0, 1},
         {0.5, 0.75, 0.875, 0.9375, 0.0, 0.5}},            // rises, drops at once
        {0.0, 0.5, {1, 0, 0, 0}, {1.0, 0.5, 0.25, 0.125}}, // jumps, falls slowly
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "attack " << c.attack << ", release " << c.release);
        Smoother smoother(c.attack, c.release);
        EXPECT_EQ(run_filter(smoother, c.input), c.output);
    }
}

// With attack 0.1 a repeated 0.1 stays exactly 0.1; release 0.2 would move it by an ulp.
TEST(AttackReleaseFilter, EqualInputUsesAttackFactor)
{
    Smoother smoother(0.0, 0.0);
    // Factors of 0 copy the input, so the history is exactly 0.1 before the factors under test are
    // set.
    ASSERT_EQ(run_filter(smoother, {0.1}).back(), 0.1);
    smoother.set_attack_factor(0.1);
    smoother.set_release_factor(0.2);
    EXPECT_EQ(run_filter(smoother, {0.1, 0.1, 0.1}), (std::vector<double>{0.1, 0.1, 0.1}));
}

TEST(AttackReleaseFilter, BlocksOfChangingLengthGiveOneStream)
{
    const std::vector<double> input = wobble(2048);
    for (double release : {0.0, 0.9, 0.999})
    {
        SCOPED_TRACE(release);
        // Two objects are needed: a second run on the same one would start from the last output of
        // the first.
        Smoother whole(0.3, release);
        Smoother pieces(0.3, release);
        EXPECT_EQ(run_filter(pieces, input, {512, 256, 1, 3, 700, 64, 512}),
                  run_filter(whole, input, {2048}));
    }
}

TEST(AttackReleaseFilter, SettersRefuseNegativeFactors)
{
    Smoother smoother(0.0, 3.0);
    EXPECT_EQ(smoother.attack_factor(), 0.0);
    EXPECT_EQ(smoother.release_factor(), 3.0);
    try
    {
        smoother.set_attack_factor(-0.1);
        ADD_FAILURE() << "attack accepted";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "Attack factor must be positive value");
    }
    try
    {
        smoother.set_release_factor(-1e-9);
        ADD_FAILURE() << "release accepted";
    }
    catch (const std::out_of_range& error)
    {
        EXPECT_STREQ(error.what(), "Release factor must be positive value");
    }
    // A refused value must leave the stored factor as it was. The accepted 3 shows that 1 is not
    // an upper limit.
    EXPECT_EQ(smoother.attack_factor(), 0.0);
    EXPECT_EQ(smoother.release_factor(), 3.0);
}

// A non-finite sample never becomes history: NaN keeps the previous output, an infinity is held
// as the largest finite value and decays, and factors 0 and 1 skip the term they zero.
TEST(AttackReleaseFilter, NonFiniteInputDoesNotPoisonLaterOutput)
{
    struct Case
    {
        double attack, release, loud;
        std::vector<double> start; // outputs for 0.5, loud, 0.5, 0.5
    };
    // In the first row 0.5 moves the output from 0 to 0.25, NaN holds it there, and the next two
    // samples halve the distance to 0.5: 0.375, then 0.4375. In the infinity rows the 0.5 added
    // while decaying is too small to alter the huge value, so exact halves are expected.
    const Case cases[] = {
        {0.5, 0.5, kNaN, {0.25, 0.25, 0.375, 0.4375}},
        {0.5, 0.5, kInf, {0.25, kLargest, 0.5 * kLargest, 0.25 * kLargest}},
        {0.5, 0.5, -kInf, {0.25, -kLargest, -0.5 * kLargest, -0.25 * kLargest}},
        {0.0, 0.0, kInf, {0.5, kLargest, 0.5, 0.5}},
        {0.0, 0.0, kNaN, {0.5, 0.5, 0.5, 0.5}},
        {1.0, 1.0, kInf, {0.0, 0.0, 0.0, 0.0}},
        {1.0, 0.5, kNaN, {0.0, 0.0, 0.0, 0.0}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message()
                     << "attack " << c.attack << ", release " << c.release << ", " << c.loud);
        Smoother smoother(c.attack, c.release);
        // With factor 0.5 each sample halves the distance to 0.5. Falling from about 2^1024 to
        // below 1e-12, about 2^-40, takes some 1064 samples, so 1200 leave a margin.
        std::vector<double> input(1200, 0.5);
        input[1] = c.loud;
        const std::vector<double> output = run_filter(smoother, input, {3, 64});
        EXPECT_EQ(std::vector<double>(output.begin(), output.begin() + 4), c.start);
        for (double y : output)
            ASSERT_TRUE(std::isfinite(y));
        // With attack 1 the output stays at its initial 0 and cannot approach 0.5.
        if (c.attack < 1.0)
        {
            EXPECT_NEAR(output.back(), 0.5, 1e-12); // recovered
        }
    }
}
} // namespace
