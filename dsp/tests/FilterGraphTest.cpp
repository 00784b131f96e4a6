/*
 * Checks how connected filters obtain blocks from one another: rendering a filter first computes
 * its sources, with frame counts converted by the rate ratio, and then the filter itself. Samples
 * of earlier blocks lie directly in front of each array, at negative indexes. The tests wire
 * probes together, set their rates, render, and then read what each probe recorded. Because a
 * probe outputs a running count, the expected value of a sample follows from the number of frames
 * its filter has computed so far.
 */
#include "dsp/TypedBaseFilter.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
using Zarvo::BaseFilter;

// A filter that writes a running count (1, 2, 3, ... across blocks) to every output port and
// records what it saw at each compute.
class ProbeFilter : public Zarvo::TypedBaseFilter<double>
{
public:
    // The history lengths are base class members, so they are assigned in the body. They must be
    // in place before the first render, which allocates the arrays.
    ProbeFilter(std::int32_t inputs, std::int32_t outputs, std::int32_t out_history = 0,
                std::int32_t in_history = 0)
        : TypedBaseFilter<double>(inputs, outputs)
    {
        output_history_ = out_history;
        input_history_ = in_history;
    }

    // Counts block frames only; the history in front of the block is not included.
    std::int64_t capacity(std::int32_t port) const
    {
        return output_capacity[static_cast<std::size_t>(port)];
    }

    int computes = 0;
    std::vector<std::int64_t> frame_counts;
    // Gains one entry per input port at each compute, in port order, so back() is the last port of
    // the latest block. Use the entries only to compare addresses, since growing an array can
    // replace it.
    std::vector<const double*> inputs_seen;
    std::vector<std::vector<double>> histories; // output port 0, positions -H to -1
    std::vector<std::vector<double>>
        input_histories; // input port 0, positions -H to -1, then block
    // First value of the next block. It advances once per compute, not once per port, so the
    // output ports carry identical samples.
    double next = 1.0;

protected:
    void compute(std::int64_t n) override
    {
        ++computes;
        frame_counts.push_back(n);
        for (std::int32_t p = 0; p < input_port_count(); ++p)
            inputs_seen.push_back(input_data[static_cast<std::size_t>(p)]);
        if (input_port_count() > 0)
        {
            const double* in = input_data[0];
            // The multiplication comes before the division so that only the final result is
            // truncated: 3 frames at rates 3 to 2 give 9 / 2 = 4 input frames. The output rate
            // must not be 0 here.
            input_histories.emplace_back(in - input_history(),
                                         in + n * input_rate() / output_rate());
        }
        if (output_port_count() > 0)
            histories.emplace_back(output_data[0] - output_history(), output_data[0]);
        for (std::int32_t p = 0; p < output_port_count(); ++p)
        {
            for (std::int64_t i = 0; i < n; ++i)
                output_data[static_cast<std::size_t>(p)][i] = next + static_cast<double>(i);
        }
        next += static_cast<double>(n);
    }
};

// Returns the message of a runtime_error, or "no error" when the call succeeds, so that a missing
// exception shows up as a failed string comparison. Exceptions of other types pass through and
// fail the test.
template <typename Call> std::string runtime_error_message(Call call)
{
    try
    {
        call();
    }
    catch (const std::runtime_error& error)
    {
        return error.what();
    }
    return "no error";
}

// Call this before rendering: setting a rate, even to its present value, drops the output arrays
// and their history.
void set_rate(BaseFilter& filter, std::int32_t rate)
{
    filter.set_input_rate(rate);
    filter.set_output_rate(rate);
}

TEST(FilterGraph, SharedSourceIsComputedOncePerRender)
{
    // The connections form a diamond: the source feeds left and right, and both feed the sink.
    // Computing the source once per consumer would advance its count twice in each block.
    ProbeFilter source(0, 1), left(1, 1), right(1, 1), sink(2, 0);
    left.connect_input(0, &source, 0);
    right.connect_input(0, &source, 0);
    sink.connect_input(0, &left, 0);
    sink.connect_input(1, &right, 0);
    for (BaseFilter* filter : std::vector<BaseFilter*>{&source, &left, &right, &sink})
        set_rate(*filter, 44100);

    sink.render(16);
    // The second render shows that "already computed" lasts for one block only. Two blocks of 16
    // frames end the source's count at 32.
    sink.render(16);

    EXPECT_EQ(source.computes, 2);
    EXPECT_EQ(left.computes, 2);
    EXPECT_EQ(right.computes, 2);
    EXPECT_EQ(sink.computes, 2);
    // Both consumers read the source's own array, not copies.
    EXPECT_EQ(left.inputs_seen.back(), source.output_block(0));
    EXPECT_EQ(right.inputs_seen.back(), source.output_block(0));
    EXPECT_EQ(right.input_histories.back().back(), 32.0);
}

// Renders after the first run a flat plan of the graph; every change between renders must show
// in the next one as it would without a plan: a new source, arrays grown by a render of another
// part of the graph, a longer block.
TEST(FilterGraph, RepeatedRendersFollowChangesBetweenThem)
{
    ProbeFilter first(0, 1), second(0, 1), middle(1, 1, 1), sink(1, 0);
    middle.connect_input(0, &first, 0);
    sink.connect_input(0, &middle, 0);
    for (BaseFilter* filter : std::vector<BaseFilter*>{&first, &second, &middle, &sink})
        set_rate(*filter, 44100);
    sink.render(4);
    sink.render(4);
    // Blocks of 4, 4 and 2 frames bring the middle filter's count to 10, so this block holds 9 and
    // 10 with 8 as its history.
    sink.render(2);
    EXPECT_EQ(middle.histories.back(), (std::vector<double>{8.0}));
    EXPECT_EQ(sink.input_histories.back(), (std::vector<double>{9.0, 10.0}));

    middle.connect_input(0, &second, 0);
    // The second source has not run before, so its count starts at 1, while the first one stays at
    // three computes. The middle filter's own count goes on to 13.
    sink.render(3);
    EXPECT_EQ(middle.input_histories.back(), (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(first.computes, 3);

    // The middle filter's arrays grow under another render: the sink reads the new ones.
    middle.render(16);
    // The middle filter's separate render produced 14 to 29, so the sink's next block starts at
    // 30; the sink never receives those 16 samples.
    sink.render(3);
    EXPECT_EQ(sink.inputs_seen.back(), middle.output_block(0));
    EXPECT_EQ(middle.histories.back(), (std::vector<double>{29.0}));
    EXPECT_EQ(sink.input_histories.back(), (std::vector<double>{30.0, 31.0, 32.0}));
    // Longer than any block before it, so the arrays must grow once more while the middle filter's
    // last sample, 32, is carried over. The block runs from 33 to 72.
    sink.render(40);
    EXPECT_EQ(middle.histories.back(), (std::vector<double>{32.0}));
    EXPECT_EQ(sink.input_histories.back().back(), 72.0);
    EXPECT_EQ(sink.computes, 6);
}

// A compute that throws during a repeated render leaves the filters before it computed and
// itself and those after it pending, as a first render would.
TEST(FilterGraph, ThrowingComputeLeavesItAndLaterFiltersPending)
{
    struct ThrowingFilter : ProbeFilter
    {
        ThrowingFilter() : ProbeFilter(1, 1) {}
        bool fail = false;
        void compute(std::int64_t n) override
        {
            // The probe runs before the throw, so a failed attempt is counted too and still
            // advances the running count.
            ProbeFilter::compute(n);
            if (fail)
                throw std::runtime_error("compute failed");
        }
    };
    ProbeFilter source(0, 1), sink(1, 0);
    ThrowingFilter middle;
    middle.connect_input(0, &source, 0);
    sink.connect_input(0, &middle, 0);
    for (BaseFilter* filter : std::vector<BaseFilter*>{&source, &middle, &sink})
        set_rate(*filter, 44100);
    sink.render(4);
    sink.render(4);
    middle.fail = true;
    EXPECT_EQ(runtime_error_message([&] { sink.render(4); }), "compute failed");
    middle.fail = false;
    // A pull continues the current block, whereas another render would begin a new one and compute
    // the source a fourth time.
    sink.pull(4); // the source is done for this block; the other two are not
    EXPECT_EQ(source.computes, 3);
    // Two good renders, the failed attempt and its repetition make four; the sink was not reached
    // in the failed render and so has three.
    EXPECT_EQ(middle.computes, 4);
    EXPECT_EQ(sink.computes, 3);
}

TEST(FilterGraph, SourcesComputeInputFramesFromRateRatio)
{
    struct Case
    {
        std::int32_t input_rate, output_rate;
        std::int64_t frames, expected_input_frames;
    };
    // Expected input frames are frames * input rate / output rate, rounded down.
    const Case cases[] = {
        {44100, 44100, 64, 64},
        {2, 1, 10, 20},
        {3, 2, 3, 4}, // 4.5 truncated
        {1, 2, 3, 1}, // 1.5 truncated
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input_rate << " -> " << c.output_rate);
        ProbeFilter source(0, 1), filter(1, 1);
        set_rate(source, c.input_rate);
        // The order matters: on a new filter the input rate also fills in the output rate, which
        // the next call then replaces.
        filter.set_input_rate(c.input_rate);
        filter.set_output_rate(c.output_rate);
        filter.connect_input(0, &source, 0);
        filter.render(c.frames);
        EXPECT_EQ(source.frame_counts, std::vector<std::int64_t>{c.expected_input_frames});
        EXPECT_EQ(filter.frame_counts, std::vector<std::int64_t>{c.frames});
    }
}

// Setting the input rate fills in the output rate only while that is still unset; an output rate
// chosen earlier, here 1000, is kept.
TEST(FilterGraph, InputRateAloneSetsBothRates)
{
    ProbeFilter fresh(0, 1), tuned(0, 1);
    fresh.set_input_rate(48000);
    tuned.set_output_rate(1000);
    tuned.set_input_rate(48000);
    EXPECT_EQ(fresh.output_rate(), 48000);
    EXPECT_EQ(tuned.output_rate(), 1000);
    EXPECT_EQ(tuned.input_rate(), 48000);
}

// The history in front of each block holds the last H samples of the stream, whatever the
// block lengths; the probe's stream is 1, 2, 3, ... so the expected history is computable.
TEST(FilterGraph, HistoryHoldsLastSamplesOfStream)
{
    struct Case
    {
        std::int32_t history;
        std::vector<std::int64_t> blocks;
    };
    // In the second row the blocks start after 0, 4, 5, 6 and 8 samples, so the expected histories
    // are 0 0 0, then 2 3 4, 3 4 5, 4 5 6 and 6 7 8.
    const Case cases[] = {
        {1, {512, 256, 8}},     // after a shorter block: sample 255 of it, not 511 of the older one
        {3, {4, 1, 1, 2, 8}},   // blocks shorter than the history reach into the old history
        {2, {0, 0, 3, 0, 16}},  // zero-frame blocks change nothing
        {1, {8, 16, 32, 4, 64}} // growing arrays carry the history over
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "history " << c.history);
        ProbeFilter filter(0, 1, c.history);
        set_rate(filter, 44100);
        std::vector<double> stream;
        for (std::int64_t frames : c.blocks)
        {
            filter.render(frames);
            std::vector<double> expected(static_cast<std::size_t>(c.history), 0.0);
            // Fills from the newest sample backwards, so positions older than the start of the
            // stream stay 0. The test against stream.size() also keeps the unsigned index from
            // wrapping while the stream is empty.
            for (std::size_t k = 0; k < expected.size() && k < stream.size(); ++k)
                expected[expected.size() - 1 - k] = stream[stream.size() - 1 - k];
            EXPECT_EQ(filter.histories.back(), expected) << "block of " << frames;
            // The block is appended only after the comparison, because the history in front of a
            // block excludes the block itself.
            for (std::int64_t i = 0; i < frames; ++i)
                stream.push_back(static_cast<double>(stream.size() + 1));
        }
    }
}

TEST(FilterGraph, ZeroFrameFirstBlockAllocatesHistoryOnly)
{
    ProbeFilter filter(0, 1, 2);
    set_rate(filter, 44100);
    filter.render(0);
    EXPECT_EQ(filter.capacity(0), 0);
    // Stops the test on null, since the next lines read through the pointer. It points just past
    // the history, so only indexes -2 and -1 may be read here.
    ASSERT_NE(filter.output_block(0), nullptr);
    EXPECT_EQ(filter.output_block(0)[-2], 0.0);
    EXPECT_EQ(filter.output_block(0)[-1], 0.0);
}

TEST(FilterGraph, RateChangeClearsHistory)
{
    // Both setters are given the rate already in force, so the call itself clears the history, not
    // a difference in value.
    for (bool input_side : {true, false})
    {
        SCOPED_TRACE(input_side ? "set_input_rate" : "set_output_rate");
        ProbeFilter filter(0, 1, 1);
        set_rate(filter, 44100);
        filter.render(8);
        if (input_side)
            filter.set_input_rate(44100);
        else
            filter.set_output_rate(44100);
        EXPECT_EQ(filter.output_block(0), nullptr);
        filter.render(8);
        // Without the reset this would be 8, the last sample of the block before the rate change.
        EXPECT_EQ(filter.histories.back(), std::vector<double>{0.0});
    }
}

// A port needing more history than its source keeps gets its own array, refreshed like an
// output array.
TEST(FilterGraph, InputHistoryBeyondSourceGetsOwnArray)
{
    // The source keeps no history but the filter asks for 2 samples, so reading the source's array
    // directly would reach in front of its data.
    ProbeFilter source(0, 1), filter(1, 1, 0, 2);
    set_rate(source, 44100);
    set_rate(filter, 44100);
    filter.connect_input(0, &source, 0);
    filter.render(3);
    filter.render(4);
    EXPECT_NE(filter.inputs_seen.back(), source.output_block(0));
    EXPECT_EQ(filter.input_histories[0], (std::vector<double>{0, 0, 1, 2, 3}));
    // The first two values, 2 and 3, come from the previous block, although the source itself no
    // longer keeps them.
    EXPECT_EQ(filter.input_histories[1], (std::vector<double>{2, 3, 4, 5, 6, 7}));
}

template <typename SampleType> class ConstantSource : public Zarvo::TypedBaseFilter<SampleType>
{
public:
    explicit ConstantSource(SampleType value_)
        : Zarvo::TypedBaseFilter<SampleType>(0, 1), value(value_)
    {
    }

protected:
    void compute(std::int64_t n) override
    {
        // The base class depends on the template parameter, so its members are found only through
        // this->.
        for (std::int64_t i = 0; i < n; ++i)
            this->output_data[0][i] = value;
    }
    SampleType value;
};

// Sends one value through a connection from a SampleType source to a double filter and returns the
// last frame that the filter read.
template <typename SampleType> double converted(SampleType value)
{
    ConstantSource<SampleType> source(value);
    ProbeFilter filter(1, 0);
    // The input rate alone is enough, because it also sets the output rate; both filters then
    // agree and the render is not refused.
    source.set_input_rate(44100);
    filter.set_input_rate(44100);
    filter.connect_input(0, &source, 0);
    filter.render(2);
    return filter.input_histories.back().back();
}

TEST(FilterGraph, ConvertsOtherSampleTypesToDouble)
{
    EXPECT_EQ(converted<std::int16_t>(-32768), -1.0);
    EXPECT_EQ(converted<std::int16_t>(16384), 0.5);
    EXPECT_EQ(converted<std::int32_t>(1 << 29), 0.25);
    EXPECT_EQ(converted<std::int64_t>(INT64_MIN), -1.0);
    EXPECT_EQ(converted<float>(0.1f), static_cast<double>(0.1f));
}

TEST(FilterGraph, ConnectRefusesPortsOutOfRange)
{
    struct Case
    {
        std::int32_t input_port, source_port;
        const char* message;
    };
    const Case cases[] = {
        {0, 1, "Output port does not exist for this filter"},
        {0, -1, "Output port does not exist for this filter"},
        {2, 0, "Input port doesn't exist for this filter"},
        {-1, 0, "Input port doesn't exist for this filter"},
        {5, 5, "Output port does not exist for this filter"}, // source port tested first
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.input_port << " <- " << c.source_port);
        // Valid ports are 0 on the source and 0 and 1 on the filter, so the table tries the first
        // index past each end as well as -1.
        ProbeFilter source(0, 1), filter(2, 1);
        EXPECT_EQ(runtime_error_message(
                      [&] { filter.connect_input(c.input_port, &source, c.source_port); }),
                  c.message);
        // A refused call must leave both input ports unconnected.
        EXPECT_EQ(filter.connection(0).source, nullptr);
        EXPECT_EQ(filter.connection(1).source, nullptr);
    }
}

TEST(FilterGraph, RateMismatchIsReportedButConnectionStays)
{
    ProbeFilter source(0, 1), filter(1, 1);
    set_rate(source, 48000);
    set_rate(filter, 44100);
    EXPECT_EQ(runtime_error_message([&] { filter.connect_input(0, &source, 0); }),
              "Input sample rate from this filter must be equal to the output sample rate of the "
              "connected filter");
    // The connection is stored although the call throws, so a caller that catches the error has a
    // connected port.
    EXPECT_EQ(filter.connection(0).source, &source);
    EXPECT_EQ(filter.connection(0).source_port, 0);
}

// The sink never receives a rate. The check has to come before any source is computed, or the
// source would advance for a block that is never delivered.
TEST(FilterGraph, RenderWithOutputRateZeroFailsBeforeComputing)
{
    ProbeFilter source(0, 1), sink(1, 0);
    sink.connect_input(0, &source, 0);
    set_rate(source, 44100);
    EXPECT_EQ(runtime_error_message([&] { sink.render(8); }),
              "Output sampling rate is 0, must be non 0 to compute the needed size for filters "
              "processing");
    EXPECT_EQ(source.computes, 0);
}

TEST(FilterGraph, UnconnectedPortIsNamedAfterEarlierPortsComputed)
{
    ProbeFilter source(0, 1), filter(3, 1);
    set_rate(source, 44100);
    set_rate(filter, 44100);
    filter.connect_input(0, &source, 0);
    filter.connect_input(2, &source, 0);
    // Ports are handled in order: port 0 computes its source, port 1 stops the render, and the
    // filter itself is not computed.
    EXPECT_EQ(runtime_error_message([&] { filter.render(8); }), "Input port 1 is not connected");
    EXPECT_EQ(source.computes, 1);
    EXPECT_EQ(filter.computes, 0);

    // More ports keep the old connections; the new one is unconnected.
    ProbeFilter grown(1, 1);
    set_rate(grown, 44100);
    grown.connect_input(0, &source, 0);
    // A port added after connecting must be connected before the next render, even though port 0
    // still works.
    grown.set_input_port_count(2);
    EXPECT_EQ(grown.connection(0).source, &source);
    EXPECT_EQ(runtime_error_message([&] { grown.render(8); }), "Input port 1 is not connected");
}
} // namespace
