/*
 * Tests how a plug-in reads its channel description and how audio blocks travel between host
 * buffers, scratch buffers and the block hook. In the step-by-step dispatch, channels are
 * connected, host buffers are bound, and a block is then run or bypassed; bindings stay in force
 * for later blocks. MarkingPlug makes a call of the hook visible, while TestPlug itself serves
 * where the default copy is wanted. Output buffers start with marker values, so untouched samples
 * can be told from written ones.
 */
#include "TestPlug.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Overrides the block hook so that a plain copy can be told apart from the effect.
class MarkingPlug : public TestPlug
{
public:
    using TestPlug::TestPlug;
    // Ignores the input and writes 7.0 to every output frame. The counter shows whether the hook
    // ran at all, and lastFrames the length it was given, which can be less than the host asked
    // for.
    void ProcessBlock(double**, double** outputs, int nFrames) override
    {
        ++blocks;
        lastFrames = nFrames;
        for (int c = 0; c < OutputChannelCount(); ++c)
            for (int s = 0; s < nFrames; ++s)
                outputs[c][s] = 7.0;
    }
    int blocks = 0;
    int lastFrames = 0;
};
} // namespace

TEST(ChannelIO, ParsesPairings)
{
    struct Case
    {
        const char* text;
        std::vector<int> pairs; // inputs, outputs, inputs, outputs, ...
        // Each count is the largest on its side over all pairings: "0-2 1-1" gives 1 input and 2
        // outputs, though no single pairing has both.
        int inputs;
        int outputs;
    };
    const Case cases[] = {
        {"1-1", {1, 1}, 1, 1},
        {"1-1 2-2", {1, 1, 2, 2}, 2, 2},
        {"1-1 ", {1, 1, 0, 0}, 1, 1}, // a trailing space makes an empty token
        {"0-2 1-1", {0, 2, 1, 1}, 1, 2},
        {"2-", {2, 0}, 2, 0}, // what is not read stays 0
        {"x", {0, 0}, 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        TestPlug plug(1, c.text, 0);
        std::vector<int> pairs;
        for (const IChannelPairing& p : plug.ChannelPairings())
        {
            pairs.push_back(p.inputs);
            pairs.push_back(p.outputs);
        }
        EXPECT_EQ(pairs, c.pairs);
        EXPECT_EQ(plug.InputChannelCount(), c.inputs);
        EXPECT_EQ(plug.OutputChannelCount(), c.outputs);
    }
}

TEST(ChannelIO, LegalIO)
{
    TestPlug mono(1, "1-1", 0);
    EXPECT_TRUE(mono.LegalIO(1, 1));
    // A count of -1 leaves that side open, so the other side alone decides.
    EXPECT_TRUE(mono.LegalIO(-1, 1));
    EXPECT_TRUE(mono.LegalIO(1, -1));
    EXPECT_FALSE(mono.LegalIO(2, 2));
    EXPECT_FALSE(mono.LegalIO(0, 0));
    // Both sides must fit the same pairing; one matching input is not enough.
    EXPECT_FALSE(mono.LegalIO(1, 2));

    TestPlug trailing(1, "1-1 ", 0);
    // The empty token after the space counts as a 0-0 pairing, which makes legal what the mono
    // plug refuses above.
    EXPECT_TRUE(trailing.LegalIO(0, 0));
}

TEST(ChannelIO, BusNames)
{
    TestPlug plug;
    plug.SetInputBusName(0, "Main Input");
    // This name must turn up under no index: below, 1 reads "Side" and 2 reads nullptr.
    plug.SetInputBusName(2, "Ignored");
    plug.SetInputBusName(1, "Side");
    plug.SetInputBusName(0, "Input"); // replaces
    EXPECT_STREQ(plug.InputBusName(0), "Input");
    EXPECT_STREQ(plug.InputBusName(1), "Side");
    EXPECT_EQ(plug.InputBusName(2), nullptr);

    plug.SetOutputBusName(5, "Output"); // appended at the end: index 0
    EXPECT_STREQ(plug.OutputBusName(0), "Output");
    EXPECT_EQ(plug.OutputBusName(5), nullptr);
}

TEST(Dispatch, BindingSkipsDisconnectedSlots)
{
    TestPlug plug(1, "2-2", 0);
    plug.SetMaxBlockSize(4);
    plug.ConnectInputChannels(0, 1, false);
    plug.ConnectInputChannels(1, 100, true); // cut at the channel count
    std::vector<double> host(4, 3.0);
    double* data[] = {host.data()};
    // Two channels are bound from an array with one pointer. Only connected channels take a
    // pointer, so the single entry goes to channel 1, while channel 0 stays on its scratch buffer.
    plug.BindInputBuffers(0, 2, data);
    EXPECT_EQ(*plug.InputSlot(1)->bufferSlot, host.data());
    EXPECT_EQ(*plug.InputSlot(0)->bufferSlot, plug.InputSlot(0)->scratch.data());
    EXPECT_EQ(plug.InputSlot(2), nullptr);
}

TEST(Dispatch, FloatRoundTrip)
{
    TestPlug plug(1, "1-2", 0); // default block hook: copy, and zeros for output 1
    plug.SetMaxBlockSize(8);
    plug.ConnectInputChannels(0, 1, true);
    plug.ConnectOutputChannels(0, 2, true);
    // Every float is exactly representable as a double, so the trip through the double-based hook
    // must return identical values, tiny and huge ones included, and exact comparison is right.
    std::vector<float> in = {0.1f, -0.25f, 1e-30f, 3.5f, -1.0f, 0.0f, 0.75f, 1e20f};
    // Starting at 9.0 proves that the zeros expected in output 1 are really written.
    std::vector<float> out0(8, 9.0f), out1(8, 9.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {out0.data(), out1.data()};
    plug.BindInputBuffersFloat(0, 1, inputs, 8);
    plug.BindOutputBuffersFloat(0, 2, outputs);
    plug.RunBlockFloat(8);
    EXPECT_EQ(out0, in);
    EXPECT_EQ(out1, std::vector<float>(8, 0.0f));

    // A disconnected output's host buffer is left as it was.
    std::fill(out1.begin(), out1.end(), 5.0f);
    plug.ConnectOutputChannels(1, 1, false);
    // Runs on the earlier bindings. Output 1 was refilled with 5.0, so a further write of zeros
    // would show.
    plug.RunBlockFloat(8);
    EXPECT_EQ(out1, std::vector<float>(8, 5.0f));
}

TEST(Dispatch, ScratchKeepsFloatInputUntilCleared)
{
    TestPlug plug(1, "1-1", 0);
    plug.SetMaxBlockSize(4);
    std::vector<float> in = {1.0f, 2.0f, 3.0f, 4.0f};
    float* inputs[] = {in.data()};
    plug.ConnectInputChannels(0, 1, true);
    // Binding float input already converts it into the scratch buffer: no block is run in this
    // test, yet the samples are there.
    plug.BindInputBuffersFloat(0, 1, inputs, 4);
    plug.ConnectInputChannels(0, 1, false);
    // A reference, so the later checks see the live buffer after each call rather than a copy
    // taken here.
    const std::vector<double>& scratch = plug.InputSlot(0)->scratch;
    EXPECT_EQ(scratch, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    plug.SetMaxBlockSize(4); // same size: contents stay
    EXPECT_EQ(scratch, (std::vector<double>{1.0, 2.0, 3.0, 4.0}));
    plug.ClearScratchBuffers();
    EXPECT_EQ(scratch, std::vector<double>(4, 0.0));
}

TEST(Dispatch, DisconnectedChannelsFollowResizedScratch)
{
    MarkingPlug plug(1, "1-1", 0);
    // Both channels are disconnected before any block size is set, so their pointers must be kept
    // up to date by SetMaxBlockSize alone.
    plug.ConnectInputChannels(0, 1, false);
    plug.ConnectOutputChannels(0, 1, false);
    plug.SetMaxBlockSize(4);
    plug.SetMaxBlockSize(256); // reallocates: the pointer entries must follow
    EXPECT_EQ(*plug.OutputSlot(0)->bufferSlot, plug.OutputSlot(0)->scratch.data());
    EXPECT_EQ(*plug.InputSlot(0)->bufferSlot, plug.InputSlot(0)->scratch.data());
    plug.RunBlock(256);
    // The hook runs even without a host buffer on either side, and its output lands in the new
    // 256-sample storage.
    EXPECT_EQ(plug.OutputSlot(0)->scratch, std::vector<double>(256, 7.0));
}

TEST(Dispatch, BlocksNeverPassTheScratchLength)
{
    MarkingPlug plug(1, "1-1", 0);
    plug.ConnectInputChannels(0, 1, true);
    plug.ConnectOutputChannels(0, 1, true);
    std::vector<float> in(16, 0.5f), out(16, 2.0f);
    float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};

    plug.BindInputBuffersFloat(0, 1, inputs, 16);
    plug.BindOutputBuffersFloat(0, 1, outputs);
    plug.RunBlockFloat(16); // processing never set up: nothing happens
    plug.BypassBlockFloat(16);
    EXPECT_EQ(plug.blocks, 0);
    EXPECT_EQ(out, std::vector<float>(16, 2.0f));

    plug.SetMaxBlockSize(8);
    // Bound again after the block size changed, since the first binding was made while there was
    // no scratch space to convert into.
    plug.BindInputBuffersFloat(0, 1, inputs, 16);
    plug.BindOutputBuffersFloat(0, 1, outputs);
    plug.RunBlockFloat(16); // only the first 8 frames fit the scratch buffers
    // Of the 16 frames offered, 8 are processed. The rest are dropped rather than run as a second
    // block, as the count of 1 at the end confirms.
    EXPECT_EQ(plug.lastFrames, 8);
    EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 8), std::vector<float>(8, 7.0f));
    EXPECT_EQ(std::vector<float>(out.begin() + 8, out.end()), std::vector<float>(8, 2.0f));
    // A negative length must not reach the hook either, so the count stays where the float block
    // left it.
    plug.RunBlock(-1);
    EXPECT_EQ(plug.blocks, 1);
}

TEST(Dispatch, BypassCopiesOrDelays)
{
    MarkingPlug plug(1, "1-1", 0);
    plug.CreateBypassDelayLine();
    plug.SetMaxBlockSize(8);
    plug.ConnectInputChannels(0, 1, true);
    plug.ConnectOutputChannels(0, 1, true);
    std::vector<double> in = {1, 2, 3, 4, 5, 6, 7, 8};
    std::vector<double> out(8, -1.0);
    double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    plug.BindInputBuffers(0, 1, inputs);
    plug.BindOutputBuffers(0, 1, outputs);
    plug.BypassBlock(8); // no latency: the plain copy, never the effect's hook
    EXPECT_EQ(out, in);
    EXPECT_EQ(plug.blocks, 0);

    plug.SetLatencySamples(3);
    plug.BypassBlock(8);
    // With a latency of 3, each output sample is the input from three samples earlier. The first
    // three are zeros because the delay line starts empty, and 6, 7 and 8 remain inside it.
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5}));
    plug.BypassBlock(4); // the delay carries across blocks
    // The bound input starts over at 1, so the line first gives out the stored 6, 7, 8 and then
    // the new 1. Only four samples are compared; the others still belong to the previous block.
    EXPECT_EQ(std::vector<double>(out.begin(), out.begin() + 4), (std::vector<double>{6, 7, 8, 1}));

    // In place (the host's input and output are one buffer) gives the same delayed signal.
    plug.SetLatencySamples(3);
    std::vector<double> shared = in;
    // With one shared buffer, each input sample has to be read before the delayed one overwrites
    // it.
    double* same[] = {shared.data()};
    plug.BindInputBuffers(0, 1, same);
    plug.BindOutputBuffers(0, 1, same);
    plug.BypassBlock(8);
    // The leading zeros also show that setting the latency empties the line even when the number
    // is unchanged; otherwise 2, 3, 4 from the block before would come out first.
    EXPECT_EQ(shared, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5}));
}

// The one-call dispatch of a mono effect does what the separate steps do: for each combination
// of a missing input or output buffer, 32 and 64 bits, bypassed or not, both leave the same
// host buffers, scratch buffers and channel pointers.
TEST(Dispatch, MonoBlockEqualsTheSeparateSteps)
{
    // Each bit of the counter is one condition. For example 13, binary 1101, means input present,
    // output missing, 32-bit buffers and bypassed.
    for (int combination = 0; combination < 16; ++combination)
    {
        const bool withIn = (combination & 1) != 0, withOut = (combination & 2) != 0;
        const bool floats = (combination & 4) != 0, bypassed = (combination & 8) != 0;
        SCOPED_TRACE(combination);
        // Fresh plugs for every combination, so no scratch contents or connections carry over from
        // the one before.
        MarkingPlug steps(1, "1-1", 0), once(1, "1-1", 0);
        std::vector<float> in32 = {0.5f, -0.25f, 2.0f, 1.0f, 3.0f}, out32a(5, 9.0f),
                           out32b(5, 9.0f);
        std::vector<double> in64 = {0.5, -0.25, 2.0, 1.0, 3.0}, out64a(5, 9.0), out64b(5, 9.0);
        for (MarkingPlug* plug : {&steps, &once})
        {
            plug->SetMaxBlockSize(4); // the fifth sample is never touched
            plug->SetBypassed(bypassed);
        }
        float* i32 = withIn ? in32.data() : nullptr;
        double* i64 = withIn ? in64.data() : nullptr;
        float* o32a = withOut ? out32a.data() : nullptr;
        double* o64a = withOut ? out64a.data() : nullptr;
        // The separate steps must be told which channels are connected, whereas the one-call form
        // gets only a null pointer for a missing buffer.
        steps.ConnectInputChannels(0, 1, withIn);
        steps.ConnectOutputChannels(0, 1, withOut);
        if (floats)
        {
            steps.BindInputBuffersFloat(0, 1, &i32, 5);
            steps.BindOutputBuffersFloat(0, 1, &o32a);
            // Here the test picks bypass or run itself; the one-call form has to choose from the
            // state set by SetBypassed.
            bypassed ? steps.BypassBlockFloat(5) : steps.RunBlockFloat(5);
            once.RunMonoBlockFloat(withIn ? in32.data() : nullptr,
                                   withOut ? out32b.data() : nullptr, 5);
        }
        else
        {
            steps.BindInputBuffers(0, 1, &i64);
            steps.BindOutputBuffers(0, 1, &o64a);
            bypassed ? steps.BypassBlock(5) : steps.RunBlock(5);
            once.RunMonoBlock(withIn ? in64.data() : nullptr, withOut ? out64b.data() : nullptr, 5);
        }
        EXPECT_EQ(out32a, out32b);
        EXPECT_EQ(out64a, out64b);
        // A hook call made on only one of the two paths would show here even if the buffers
        // happened to agree.
        EXPECT_EQ(steps.blocks, once.blocks);
        for (int side = 0; side < 2; ++side)
        {
            const IChannelSlot* a = side == 0 ? steps.InputSlot(0) : steps.OutputSlot(0);
            const IChannelSlot* b = side == 0 ? once.InputSlot(0) : once.OutputSlot(0);
            EXPECT_EQ(a->connected, b->connected);
            EXPECT_EQ(a->scratch, b->scratch);
            // Each plug owns its scratch storage, so the raw addresses differ. What must agree is
            // whether the channel points at its own scratch buffer or elsewhere.
            EXPECT_EQ(*a->bufferSlot == a->scratch.data(), *b->bufferSlot == b->scratch.data());
        }
    }
}
