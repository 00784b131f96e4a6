// Host misbehaviour: calls out of order or with arguments no host should send, each a row with
// the answer it gets. Where nothing may change, the oracle is a twin: two instances set up
// alike, one of them gets the row's call, then both render the same block and save their state,
// which must come out the same.
//
// Rows that live elsewhere:
// - process before setupProcessing and setActive: Process.BlockBeforeSetupUsesTheDefaultSetup
// - process with null buffer arrays or channel tables, without buses, with a negative channel or
//   frame count: Process.OddHostBuffersAreHandledSafely
// - setupProcessing for a sample size it can't process: Setup.SampleSizes
// - getState/setState with a null stream, setState from a stream that fails half way or from a
//   truncated blob: ControllerState.ShortStreams
// - setState with values outside their ranges, infinite or NaN:
//   ControllerState.StoredValuesAreClampedAndNaNKeepsTheCurrentValue
// - onSize and removed on a view without an editor: View.WithoutAnEditorOnlyRemovedAndOnSizeSucceed
#include "editor/IGraphics.h"
#include "module/tests/ModuleFixture.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3host/HostObject.h"
#include "vst3host/HostPlugFrame.h"
#include "vst3host/HostStream.h"
#include "vst3host/InterfacePtr.h"
#if defined(__linux__)
#include "vst3host/HostRunLoop.h"
#endif

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <memory>

using namespace Steinberg;
using namespace vst3host;

namespace
{
constexpr int32 kBlock = 64;

// One mono 64-bit block straight through process (the test host's wrapper would refuse some of
// the calls below); the output starts at zero.
tresult Render(Vst3Plugin& plugin, std::vector<double>& in, std::vector<double>& out,
               int32 inChannels = 1, int32 outChannels = 1)
{
    double* input = in.data();
    double* output = out.data();
    Vst::AudioBusBuffers inBus{};
    inBus.numChannels = inChannels;
    inBus.channelBuffers64 = &input;
    Vst::AudioBusBuffers outBus{};
    outBus.numChannels = outChannels;
    outBus.channelBuffers64 = &output;
    Vst::ProcessData data{};
    data.symbolicSampleSize = Vst::kSample64;
    data.numSamples = static_cast<int32>(in.size());
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    return plugin.Processor()->process(data);
}

// What tells two instances apart: the next block they render and the state they save.
struct Observed
{
    std::vector<double> block;
    std::vector<std::uint8_t> state;
};

Observed Observe(Vst3Plugin& plugin)
{
    Observed seen;
    std::vector<double> in = TestSignal(kBlock);
    seen.block.assign(in.size(), 0.0);
    EXPECT_EQ(Render(plugin, in, seen.block), kResultOk);
    EXPECT_EQ(plugin.GetState(Vst3StateSide::kComponent, seen.state), kResultOk);
    return seen;
}

// A stream that takes `room` bytes and then refuses every write.
class FullStream : public HostObject<IBStream>
{
public:
    explicit FullStream(int32 bytes) : room(bytes) {}
    tresult PLUGIN_API read(void*, int32, int32* numBytesRead) override
    {
        if (numBytesRead != nullptr)
            *numBytesRead = 0;
        return kResultFalse;
    }
    tresult PLUGIN_API write(void*, int32 numBytes, int32* numBytesWritten) override
    {
        const bool fits = numBytes >= 0 && numBytes <= room;
        if (fits)
            room -= numBytes;
        if (numBytesWritten != nullptr)
            *numBytesWritten = fits ? numBytes : 0;
        return fits ? kResultOk : kResultFalse;
    }
    tresult PLUGIN_API seek(int64, int32, int64*) override { return kResultFalse; }
    tresult PLUGIN_API tell(int64*) override { return kResultFalse; }

private:
    int32 room;
};

// A row whose oracle is a twin: the call on the subject, the answer it gets, and what the call
// amounts to, done on the twin (null: nothing at all).
struct TwinRow
{
    const char* call;
    std::function<tresult(Vst3Plugin&)> make;
    tresult answer;
    std::function<void(Vst3Plugin&)> same;
};

template <std::size_t N> void CheckRows(const TwinRow (&rows)[N])
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    for (const TwinRow& row : rows)
    {
        SCOPED_TRACE(row.call);
        const std::unique_ptr<Vst3Plugin> subject = MakeEffect(module, kBlock, Vst::kSample64);
        const std::unique_ptr<Vst3Plugin> twin = MakeEffect(module, kBlock, Vst::kSample64);
        ASSERT_TRUE(subject && twin);
        EXPECT_EQ(row.make(*subject), row.answer);
        if (row.same)
            row.same(*twin);
        const Observed got = Observe(*subject);
        const Observed expected = Observe(*twin);
        EXPECT_EQ(got.block, expected.block);
        EXPECT_EQ(got.state, expected.state);
    }
}

// An editor whose window is only counted.
class CountingEditor : public IEditor
{
public:
    void PrepareDrawing() override {}
    void SetControlsFromParam(int, double, bool) override {}
    int ControlCount() const override { return 0; }
    IEditorControl* Control(int) override { return nullptr; }
    void* OpenWindow(void*) override
    {
        ++opened;
        return this;
    }
    void CloseWindow() override { ++closed; }
    int Width() const override { return 369; }
    int Height() const override { return 100; }

    int opened = 0;
    int closed = 0;
};

// The limiter with a counting editor, counting the editor notifications it gets and telling
// when it is destroyed.
class CountingLimiter : public ZarvoLimiter
{
public:
    explicit CountingLimiter(bool& destroyedFlag) : destroyed(destroyedFlag)
    {
        auto made = std::make_unique<CountingEditor>();
        editor = made.get();
        AttachEditor(std::move(made));
    }
    ~CountingLimiter() override { destroyed = true; }
    void EditorOpened() override { ++openedNotices; }
    void EditorClosed() override { ++closedNotices; }

    CountingEditor* editor;
    int openedNotices = 0;
    int closedNotices = 0;

private:
    bool& destroyed;
};

// A view of a counting limiter with a frame (and on Linux the run loop the window needs).
struct ViewFixture
{
    ViewFixture() : plug(new CountingLimiter(destroyed))
    {
        EXPECT_EQ(plug->initialize(nullptr), kResultOk);
        view = plug->createView("editor");
#if defined(__linux__)
        frame->SetRunLoop(loop.get());
#endif
        view->setFrame(frame.get());
    }
    ~ViewFixture()
    {
        view->setFrame(nullptr);
        view->release();
        if (!released)
            plug->release();
    }
    tresult Attach()
    {
        return view->attached(&parent, kNative);
    }

#if defined(__linux__)
    static constexpr FIDString kNative = kPlatformTypeX11EmbedWindowID;
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
#else
    static constexpr FIDString kNative = kPlatformTypeHWND;
#endif
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    bool destroyed = false;
    bool released = false;
    CountingLimiter* plug;
    IPlugView* view = nullptr;
    int parent = 0;
};
} // namespace

TEST(Misbehaviour, SetUpAndProcessCalls)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const auto setup = [](int32 maxBlock, double rate)
    {
        return [=](Vst3Plugin& plugin)
        {
            Vst::ProcessSetup bad{Vst::kRealtime, Vst::kSample64, maxBlock, rate};
            return plugin.Processor()->setupProcessing(bad);
        };
    };
    const TwinRow rows[] = {
        {"setupProcessing with a block size of 0", setup(0, 44100.0), kInvalidArgument, nullptr},
        {"setupProcessing with a negative block size", setup(-kBlock, 44100.0), kInvalidArgument,
         nullptr},
        {"setupProcessing at 0 Hz", setup(kBlock, 0.0), kInvalidArgument, nullptr},
        {"setupProcessing at a negative rate", setup(kBlock, -44100.0), kInvalidArgument, nullptr},
        {"setupProcessing at a rate that is not a number", setup(kBlock, nan), kInvalidArgument,
         nullptr},
        {"setupProcessing at an infinite rate", setup(kBlock, inf), kInvalidArgument, nullptr},
        // The block is one of silence whose output nobody hears, as with no input bus.
        {"process with no channel on either bus",
         [](Vst3Plugin& plugin)
         {
             std::vector<double> in = TestSignal(kBlock);
             std::vector<double> out(in.size(), 0.0);
             const tresult answer = Render(plugin, in, out, 0, 0);
             EXPECT_EQ(out, std::vector<double>(in.size(), 0.0)); // untouched
             return answer;
         },
         kResultOk,
         [](Vst3Plugin& plugin)
         {
             std::vector<double> silence(kBlock, 0.0);
             std::vector<double> unheard(silence.size());
             Render(plugin, silence, unheard);
         }},
    };
    CheckRows(rows);
}

// A block of a million frames (with buffers that hold it) against a maximum of 64: rendered
// whole, in pieces, every sample a number.
TEST(Misbehaviour, HugeBlockIsRenderedWhole)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule(), kBlock, Vst::kSample64);
    ASSERT_TRUE(plugin);
    std::vector<double> in = TestSignal(1 << 20);
    std::vector<double> out(in.size(), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Render(*plugin, in, out), kResultOk);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }));
}

// A host that names an absurd largest block at set-up: the scratch buffers stay at the
// framework's largest (the allocation used to fail and throw into the host), and a block longer
// than that is rendered whole, in pieces.
TEST(Misbehaviour, AbsurdLargestBlockAtSetUp)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule(), kBlock, Vst::kSample64);
    ASSERT_TRUE(plugin);
    Vst::IAudioProcessor& processor = *plugin->Processor();
    processor.setProcessing(false);
    plugin->Component()->setActive(false);
    Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample64, std::numeric_limits<int32>::max(),
                            44100.0};
    EXPECT_EQ(processor.setupProcessing(setup), kResultOk);
    plugin->Component()->setActive(true);
    processor.setProcessing(true);
    std::vector<double> in = TestSignal((1 << 16) + 4099);
    std::vector<double> out(in.size(), std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(Render(*plugin, in, out), kResultOk);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](double v) { return std::isfinite(v); }));
}

TEST(Misbehaviour, StateCalls)
{
    std::vector<std::uint8_t> saved;
    {
        // A state of its own: every value away from its default.
        const std::unique_ptr<Vst3Plugin> other = MakeEffect(LoadModule());
        ASSERT_TRUE(other);
        for (Vst::ParamID id = 0; id < 5; ++id)
            other->Controller()->setParamNormalized(id, 0.3);
        ASSERT_EQ(other->GetState(Vst3StateSide::kComponent, saved), kResultOk);
    }
    std::vector<std::uint8_t> longer = saved;
    longer.insert(longer.end(), 16, 0x7F);
    const TwinRow rows[] = {
        {"getState into a stream that takes only 8 bytes",
         [](Vst3Plugin& plugin)
         {
             const InterfacePtr<FullStream> full = MakeHostObject<FullStream>(8);
             return plugin.Component()->getState(full.get());
         },
         kResultFalse, nullptr},
        {"setState from a stream whose first read fails",
         [&](Vst3Plugin& plugin)
         {
             const InterfacePtr<HostStream> failing = MakeHostObject<HostStream>(saved);
             failing->SetReadFault(0, HostStream::ReadFault::kReportFailure);
             return plugin.Component()->setState(failing.get());
         },
         kResultFalse, nullptr},
        {"setState from a blob longer than the state",
         [&](Vst3Plugin& plugin) { return plugin.SetState(Vst3StateSide::kComponent, longer); },
         kResultOk, [&](Vst3Plugin& plugin) { plugin.SetState(Vst3StateSide::kComponent, saved); }},
    };
    CheckRows(rows);
}

TEST(Misbehaviour, ViewCalls)
{
    {
        SCOPED_TRACE("attached twice");
        ViewFixture f;
        ASSERT_EQ(f.Attach(), kResultOk);
        EXPECT_EQ(f.Attach(), kResultFalse);
        EXPECT_EQ(f.plug->editor->opened, 1);
        EXPECT_EQ(f.plug->editor->closed, 0);
        EXPECT_EQ(f.plug->openedNotices, 1);
        EXPECT_EQ(f.view->removed(), kResultOk);
        EXPECT_EQ(f.plug->editor->closed, 1);
    }
    {
        SCOPED_TRACE("removed twice, and before attached");
        ViewFixture f;
        EXPECT_EQ(f.view->removed(), kResultOk);
        EXPECT_EQ(f.plug->closedNotices, 0);
        ASSERT_EQ(f.Attach(), kResultOk);
        EXPECT_EQ(f.view->removed(), kResultOk);
        EXPECT_EQ(f.view->removed(), kResultOk);
        EXPECT_EQ(f.plug->closedNotices, 1);
        EXPECT_EQ(f.plug->editor->closed, 1);
    }
    {
        SCOPED_TRACE("onSize before attached");
        ViewFixture f;
        ViewRect tiny{0, 0, 10, 10};
        EXPECT_EQ(f.view->onSize(&tiny), kResultOk);
        EXPECT_EQ(f.view->onSize(nullptr), kResultOk);
        ViewRect size{};
        EXPECT_EQ(f.view->getSize(&size), kResultOk);
        EXPECT_EQ(size.right, 369);
        EXPECT_EQ(size.bottom, 100);
        EXPECT_EQ(f.Attach(), kResultOk);
        EXPECT_EQ(f.view->removed(), kResultOk);
    }
    {
        SCOPED_TRACE("terminate with the view attached");
        ViewFixture f;
        ASSERT_EQ(f.Attach(), kResultOk);
        EXPECT_EQ(f.plug->terminate(), kResultOk);
        EXPECT_EQ(f.plug->editor->closed, 0); // the window is the host's to close
        f.plug->release();
        f.released = true;
        EXPECT_FALSE(f.destroyed); // the view holds the plug-in
        EXPECT_EQ(f.view->removed(), kResultOk);
        EXPECT_EQ(f.plug->editor->closed, 1);
        EXPECT_EQ(f.plug->closedNotices, 1);
    }
    {
        SCOPED_TRACE("a view asked of a terminated plug-in");
        ViewFixture f;
        EXPECT_EQ(f.plug->terminate(), kResultOk);
        EXPECT_EQ(f.plug->createView("editor"), nullptr);
        EXPECT_EQ(f.plug->ViewCount(), 0); // terminate forgot the fixture's view, none is new
    }
}

// The limiter's own editor (its window never opened) is used after terminate, while the host
// still shows the view: the edits reach no host and the plug-in stays whole.
TEST(Misbehaviour, EditorInputAfterTerminate)
{
    auto* plug = new ZarvoLimiter();
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    IPlugView* view = plug->createView("editor");
    ASSERT_EQ(plug->terminate(), kResultOk);
    auto* editor = dynamic_cast<IGraphics*>(plug->Editor());
    ASSERT_NE(editor, nullptr);
    IMouseModifiers left;
    left.left = true;
    editor->MouseDown(180, 60, left);
    editor->MouseDrag(180, 90, left);
    editor->MouseUp(180, 90, left);
    editor->MouseWheel(250, 50, IMouseModifiers{}, 3);
    EXPECT_LT(plug->Param(ZarvoLimiter::kThreshold)->Value(), 0.0); // the drag went down
    EXPECT_EQ(view->removed(), kResultOk);
    view->release();
    plug->release();
}
