#include "LimiterGraph.h"

#include "AllocationCounter.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <limits>
#include <vector>

namespace
{
// Once the first block after a reset has sized the arrays, blocks no longer than it and every
// setting change (a softness change rebuilds the gain table in place) allocate nothing.
TEST(LimiterGraph, SteadyStateAllocatesNothing)
{
    LimiterGraph graph;
    graph.reset(44100);
    graph.set_threshold_db(-6);
    graph.set_softness_exponent(-2);
    std::vector<double> input(512), output(512);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.03 * static_cast<double>(i)) * (i < 256 ? 0.2 : 1.5);
    const long start = allocation_count();
    graph.process(input.data(), output.data(), 512);
    ASSERT_GT(allocation_count(), start) << "the first block sizes the arrays";

    const long before = allocation_count();
    const std::int64_t lengths[] = {512, 32, 1, 0, 511, 64, 300};
    for (int block = 0; block < 700; ++block)
        graph.process(input.data(), output.data(), lengths[block % 7]);
    graph.set_softness_exponent(-1);
    graph.set_threshold_db(-3);
    graph.set_attack_ms(5);
    graph.set_release_ms(50);
    graph.set_makeup_db(2);
    graph.process(input.data(), output.data(), 512);
    EXPECT_EQ(allocation_count() - before, 0);
}

// One block of a run: its length and the frames the caller's input and output arrays hold.
struct Block
{
    std::int64_t frames, input_frames, output_frames;
};

// What a graph gave for each block: the caller's output, the smoothed gains and their minimum.
struct Blocks
{
    std::vector<double> output, smoothed, minima;
};

Blocks run_blocks(LimiterGraph& graph, const std::vector<double>& input,
                  const std::vector<Block>& blocks, bool each_filter_on_its_own)
{
    Blocks got;
    std::int64_t at = 0;
    for (const Block& block : blocks)
    {
        std::vector<double> out(static_cast<std::size_t>(block.frames), -7.0);
        // A dropped plan makes the render recursive: every filter computes by itself.
        if (each_filter_on_its_own)
            Zarvo::BaseFilter::invalidate_plans();
        graph.in_filter.set_array(input.data() + at, block.input_frames);
        graph.out_filter.set_array(out.data(), block.output_frames);
        graph.out_filter.render(block.frames);
        got.output.insert(got.output.end(), out.begin(), out.end());
        const double* smoothed = graph.attack_release_filter.output_block(0);
        got.smoothed.insert(got.smoothed.end(), smoothed, smoothed + block.frames);
        got.minima.push_back(graph.apply_gain_filter.gain_minimum());
        at += block.frames;
    }
    return got;
}

// The planned blocks (the whole chain in one pass) give the bits of the filters computed one by
// one: equal and unequal smoother factors, lengths that are no multiple of the vectors, caller
// arrays shorter than the block, and non-finite input that makes the smoother guard itself.
TEST(LimiterGraph, PlannedBlocksGiveTheFiltersOwnBits)
{
    const double inf = std::numeric_limits<double>::infinity();
    std::vector<double> input(4000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = std::sin(0.05 * static_cast<double>(i)) * (i % 900 < 300 ? 1.7 : 0.1);
    input[1203] = std::numeric_limits<double>::quiet_NaN();
    input[2501] = inf;
    input[2502] = -inf;
    const std::vector<Block> blocks = {
        {512, 512, 512}, {37, 37, 37},    {64, 20, 64},       {64, 64, 3},   {1, 1, 1},
        {600, 600, 600}, {333, 333, 333}, {1024, 1024, 1024}, {700, 0, 700}, {5, 5, 5}};
    for (const double release_ms : {10.0, 80.0})
    {
        SCOPED_TRACE(release_ms);
        LimiterGraph planned, reference;
        for (LimiterGraph* graph : {&planned, &reference})
        {
            graph->reset(44100);
            graph->set_threshold_db(-6);
            graph->set_release_ms(release_ms);
            graph->set_makeup_db(3);
        }
        const Blocks want = run_blocks(reference, input, blocks, true);
        const Blocks got = run_blocks(planned, input, blocks, false);
        // memcmp-like: NaN outputs compare by their bits too.
        ASSERT_EQ(got.output.size(), want.output.size());
        for (std::size_t i = 0; i < want.output.size(); ++i)
        {
            ASSERT_EQ(std::signbit(got.output[i]), std::signbit(want.output[i])) << i;
            if (!std::isnan(want.output[i]))
                ASSERT_EQ(got.output[i], want.output[i]) << "sample " << i;
            else
                ASSERT_TRUE(std::isnan(got.output[i])) << "sample " << i;
        }
        EXPECT_EQ(got.smoothed, want.smoothed);
        EXPECT_EQ(got.minima, want.minima);
    }
}
} // namespace
