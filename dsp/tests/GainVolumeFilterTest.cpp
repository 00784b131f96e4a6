/*
 * Checks two gain stages against samples worked out by hand: a per-channel product of a gain port
 * and a signal port, and a constant factor given in decibels. The first test wires source, filter
 * and sink itself, since run_filter serves one input and one output only; the second goes through
 * run_filter.
 */
#include "FilterRun.h"
#include "dsp/ApplyGainFilter.h"
#include "dsp/InPointerFilter.h"
#include "dsp/OutPointerFilter.h"
#include "dsp/VolumeFilter.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
using Zarvo::ApplyGainFilter;
using Zarvo::InPointerFilter;
using Zarvo::OutPointerFilter;
using Zarvo::VolumeFilter;

// Two channels of four frames: ports 0 and 2 carry gains, ports 1 and 3 signals.
TEST(ApplyGainFilter, MultipliesEachChannelsGainAndSignal)
{
    const std::vector<double> ports{
        0.5,  0.0,  1.0,  2.0,  // port 0: gain of channel 0
        0.8,  0.8,  -0.3, 0.25, // port 1: signal of channel 0
        0.25, 1.0,  0.0,  3.0,  // port 2: gain of channel 1
        4.0,  -2.0, 7.0,  1.0,  // port 3: signal of channel 1
    };
    // No expected product is -1, so a sample the sink failed to write would show.
    std::vector<double> output(8, -1.0);
    InPointerFilter<double> source(ports.data(), 4, 4, false);
    ApplyGainFilter<double> apply(2);
    OutPointerFilter<double> sink(output.data(), 2, 4, false);
    ASSERT_EQ(apply.input_port_count(), 4);
    ASSERT_EQ(apply.output_port_count(), 2);
    for (Zarvo::BaseFilter* filter : std::vector<Zarvo::BaseFilter*>{&source, &apply, &sink})
        filter->set_input_rate(44100);
    for (int port = 0; port < 4; ++port)
        apply.connect_input(port, &source, port);
    sink.connect_input(0, &apply, 0);
    sink.connect_input(1, &apply, 1);
    sink.render(4);
    // Channel 0 fills the first four places: 0.5 × 0.8 = 0.4 up to 2 × 0.25 = 0.5. Channel 1
    // starts at index 4 with 0.25 × 4 = 1.
    EXPECT_EQ(output, (std::vector<double>{0.4, 0.0, -0.3, 0.5, 1.0, -2.0, 0.0, 3.0}));
}

TEST(VolumeFilter, DecibelsToLinear)
{
    struct Case
    {
        double db, linear, tolerance;
    };
    const Case cases[] = {
        {0.0, 1.0, 0.0}, // exact
        {20.0, 10.0, 1e-12},
        {-6.0, 0.501187, 1e-6},
        {-200.0, 1e-10, 1e-22},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.db << " dB");
        VolumeFilter<double> volume(1);
        volume.set_volume_db(c.db);
        EXPECT_NEAR(volume.volume(), c.linear, c.tolerance);
        // Compared with the filter's own factor, so rounding in the decibel conversion can't upset
        // the exact match.
        EXPECT_EQ(run_filter(volume, {0.5, -2.0}),
                  (std::vector<double>{0.5 * volume.volume(), -2.0 * volume.volume()}));
    }
}
} // namespace
