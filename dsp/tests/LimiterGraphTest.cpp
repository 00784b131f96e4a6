#include "LimiterGraph.h"

#include "AllocationCounter.h"

#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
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
} // namespace
