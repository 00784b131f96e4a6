/*
 * Checks the filters at both ends of a graph, one reading a plain array and one writing to it, in
 * both memory layouts. Test arrays hold a value unique to each frame and channel, so a sample from
 * the wrong place is noticed. Blocks of 64 frames run past arrays of 100 to test the end: the
 * source must go on with zeros and the sink must stop writing. Both keep their position from one
 * render to the next until set_array starts them again.
 */
#include "dsp/InPointerFilter.h"
#include "dsp/OutPointerFilter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using Zarvo::InPointerFilter;
using Zarvo::OutPointerFilter;

// Value stored for frame f of channel c in the test arrays.
double sample(std::int64_t f, std::int32_t c)
{
    // Frame 5 is 1005 in channel 0 and 2005 in channel 1. Values are distinct up to 1000 frames
    // and never equal the 0 of padding or the -7 of the guards.
    return static_cast<double>(1000 * (c + 1) + f);
}

std::vector<double> make_array(std::int64_t frames, std::int32_t channels, bool interleaved)
{
    std::vector<double> array(static_cast<std::size_t>(frames * channels));
    for (std::int64_t f = 0; f < frames; ++f)
    {
        for (std::int32_t c = 0; c < channels; ++c)
        {
            // With 100 frames of two channels, frame 3 of channel 1 is at index 7 interleaved and
            // at 103 otherwise.
            const std::int64_t index = interleaved ? f * channels + c : c * frames + f;
            array[static_cast<std::size_t>(index)] = sample(f, c);
        }
    }
    return array;
}

// Sizes as the constructors take them: rows first.
InPointerFilter<double> make_source(const double* array, std::int64_t frames, std::int32_t channels,
                                    bool interleaved)
{
    // A row is a frame when interleaved and a channel otherwise, so the two sizes swap places.
    return interleaved
               ? InPointerFilter<double>(array, static_cast<std::int32_t>(frames), channels, true)
               : InPointerFilter<double>(array, channels, frames, false);
}

TEST(PointerFilters, SourceReadsArrayThenZeros)
{
    for (bool interleaved : {false, true})
    {
        SCOPED_TRACE(interleaved ? "interleaved" : "channel after channel");
        const std::vector<double> array = make_array(100, 2, interleaved);
        InPointerFilter<double> source = make_source(array.data(), 100, 2, interleaved);
        source.set_input_rate(44100);
        ASSERT_EQ(source.output_port_count(), 2);
        // The array ends inside the second block, at its sample 36; the third block lies wholly
        // past the end.
        for (std::int64_t block = 0; block < 3; ++block)
        {
            source.render(64);
            for (std::int32_t c = 0; c < 2; ++c)
            {
                for (std::int64_t i = 0; i < 64; ++i)
                {
                    const std::int64_t f = block * 64 + i;
                    ASSERT_EQ(source.output_block(c)[i], f < 100 ? sample(f, c) : 0.0)
                        << "channel " << c << " frame " << f;
                }
            }
        }
    }
}

TEST(PointerFilters, SourceWithoutArrayYieldsZeros)
{
    InPointerFilter<double> source(nullptr, 1, 0, false);
    source.set_input_rate(44100);
    source.render(8);
    for (std::int64_t i = 0; i < 8; ++i)
        EXPECT_EQ(source.output_block(0)[i], 0.0);
}

// The sink writes each channel's part of the array and nothing else: the guard samples around
// the array and, without interleaving, the other channel's part keep their values.
TEST(PointerFilters, SinkWritesOnlyInsideArray)
{
    for (bool interleaved : {false, true})
    {
        SCOPED_TRACE(interleaved ? "interleaved" : "channel after channel");
        const std::vector<double> input = make_array(200, 2, interleaved);
        const double guard = -7.0;
        std::vector<double> memory(2 * 100 + 2, guard); // one guard before, one after
        double* array = memory.data() + 1;
        InPointerFilter<double> source = make_source(input.data(), 200, 2, interleaved);
        // The source holds 200 frames and the sink 100, so the sink's own size has to stop the
        // writing; real samples, not zeros, would land on whatever an overrun hits.
        OutPointerFilter<double> sink = interleaved
                                            ? OutPointerFilter<double>(array, 100, 2, true)
                                            : OutPointerFilter<double>(array, 2, 100, false);
        source.set_input_rate(44100);
        sink.set_input_rate(44100);
        sink.connect_input(0, &source, 0);
        sink.connect_input(1, &source, 1);

        sink.render(64);
        EXPECT_EQ(memory.front(), guard);
        // Array index of the first sample still unwritten after 64 frames: 64 × 2 when
        // interleaved, otherwise frame 64 of channel 0. The 1 added below skips the front guard.
        const std::size_t written_first = interleaved ? 128 : 64;
        EXPECT_EQ(memory[1 + written_first], guard) << "nothing past frame 63 yet";
        // This block crosses the end at frame 100 and the next starts beyond it. Without
        // interleaving, channel 0 running over here would spoil frames of channel 1 written by the
        // first render, which the loop below would catch.
        sink.render(64);
        sink.render(64);

        EXPECT_EQ(memory.front(), guard);
        EXPECT_EQ(memory.back(), guard);
        for (std::int64_t f = 0; f < 100; ++f)
        {
            for (std::int32_t c = 0; c < 2; ++c)
            {
                const std::int64_t index = interleaved ? f * 2 + c : c * 100 + f;
                ASSERT_EQ(array[index], sample(f, c)) << "channel " << c << " frame " << f;
            }
        }
    }
}

TEST(PointerFilters, SizesAreRowsThenColumns)
{
    // The same six numbers are two channels of three frames, or two frames of three channels.
    // Channel 1 is then 4, 5, 6 or, taking every third number from index 1, 2 and 5.
    const std::vector<double> array{1, 2, 3, 4, 5, 6};
    InPointerFilter<double> planar(array.data(), 2, 3, false);
    InPointerFilter<double> interleaved(array.data(), 2, 3, true);
    planar.set_input_rate(44100);
    interleaved.set_input_rate(44100);
    planar.render(3);
    interleaved.render(2);
    ASSERT_EQ(planar.output_port_count(), 2);
    ASSERT_EQ(interleaved.output_port_count(), 3);
    EXPECT_EQ(std::vector<double>(planar.output_block(1), planar.output_block(1) + 3),
              (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(std::vector<double>(interleaved.output_block(1), interleaved.output_block(1) + 2),
              (std::vector<double>{2, 5}));
}

TEST(PointerFilters, SetArrayRestartsAtFrameZero)
{
    const std::vector<double> first{1, 2, 3, 4}, second{9, 8, 7, 6};
    std::vector<double> out_first(4, 0.0), out_second(4, 0.0);
    InPointerFilter<double> source(first.data(), 1, 4, false);
    OutPointerFilter<double> sink(out_first.data(), 1, 4, false);
    source.set_input_rate(44100);
    sink.set_input_rate(44100);
    sink.connect_input(0, &source, 0);
    // Stops one frame short of the end, so a position kept by either filter would show after the
    // switch: the source would begin with 6, or the sink would put its first sample at index 3.
    sink.render(3);
    source.set_array(second.data(), 4);
    sink.set_array(out_second.data(), 4);
    sink.render(2);
    EXPECT_EQ(out_first, (std::vector<double>{1, 2, 3, 0}));
    EXPECT_EQ(out_second, (std::vector<double>{9, 8, 0, 0}));
}
} // namespace
