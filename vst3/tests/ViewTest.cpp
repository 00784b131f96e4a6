// The editor view: which names make one, what it answers while the plug-in has no editor, and
// how it holds its plug-in.
#include "module/tests/ModuleFixture.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3/IPlugVST3View.h"
#include "vst3host/HostPlugFrame.h"
#if defined(__linux__)
#include "vst3host/HostRunLoop.h"
#endif

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace vst3host;

namespace
{
// The limiter, telling when it is destroyed.
class WatchedLimiter : public ZarvoLimiter
{
public:
    // Binds to a flag in the test body, because the tests read it after the last release has
    // deleted this object. The flag must therefore be declared before the plug-in and outlive it.
    explicit WatchedLimiter(bool& destroyedFlag) : destroyed(destroyedFlag) {}
    ~WatchedLimiter() override { destroyed = true; }
    // These two write into the same list that a FakeEditor is given, so one sequence shows how the
    // plug-in's notices and the editor's window calls interleave.
    void EditorOpened() override { calls.push_back("opened"); }
    void EditorClosed() override { calls.push_back("closed"); }
    using ZarvoLimiter::AttachEditor;

    // Public so that a test can hand it to a FakeEditor by reference and compare it afterwards. As
    // a member of the derived class it is destroyed before the base class, so an editor still held
    // there must not log from its destructor; FakeEditor has none that does.
    std::vector<std::string> calls;

private:
    bool& destroyed;
};

// A binding without an editor (the limiter always builds one), telling when it is destroyed.
class WatchedPlain : public IPlugVST3
{
public:
    // Passes fixed values to the binding and attaches no editor, so Editor() is null and the view
    // has to answer on its own.
    explicit WatchedPlain(bool& destroyedFlag)
        : IPlugVST3(1, "1-1", 1, "Plain", "", "Maker", 0x00010000, 1, 2, 1),
          destroyed(destroyedFlag)
    {
    }
    ~WatchedPlain() override { destroyed = true; }

private:
    bool& destroyed;
};

// An editor that writes its window calls into the plug-in's call list.
class FakeEditor : public IEditor
{
public:
    // Keeps a reference, not a copy: entries land directly in the caller's list, which must live
    // as long as the editor makes calls.
    explicit FakeEditor(std::vector<std::string>& log) : calls(log) {}
    void PrepareDrawing() override {}
    void SetControlsFromParam(int, double, bool) override {}
    // Zero controls goes with the null from Control, so no index is valid here.
    int ControlCount() const override { return 0; }
    IEditorControl* Control(int) override { return nullptr; }
    // Opens nothing. It records whether the parent arrived unchanged, by comparing it with the
    // address of hostWindow, and returns a non-null pointer so that the caller sees an opened
    // window.
    void* OpenWindow(void* parent) override
    {
        calls.push_back(parent == &hostWindow ? "open in host window" : "open elsewhere");
        return this;
    }
    void CloseWindow() override { calls.push_back("close"); }
    // Logs only whether a loop was given or taken away and does not keep it, so the fake holds no
    // share in the host's run loop.
    void SetHostRunLoop(std::shared_ptr<IEditorRunLoop> runLoop) override
    {
        calls.push_back(runLoop != nullptr ? "run loop" : "no run loop");
    }
    int Width() const override { return 369; }
    int Height() const override { return 100; }
    // Accepts every factor, even NaN or a negative one. A refusal seen in a test with this editor
    // therefore comes from the code calling it, not from here.
    bool SetScaleFactor(double factor) override
    {
        scale = factor;
        ++scaleCalls;
        return true;
    }
    double ScaleFactor() const override { return scale; }
    // The unscaled 369 by 100 times the factor, with halves rounded away from zero: at 1.5 the
    // width 553.5 becomes 554 and the height is 150. The tests' expected sizes depend on this
    // rounding.
    int WindowWidth() const override { return static_cast<int>(std::lround(369 * scale)); }
    int WindowHeight() const override { return static_cast<int>(std::lround(100 * scale)); }
    void ResetScaleFactor() override { scale = 1.0; }

    // Stands for the host's window by its address alone; its value is never read.
    static int hostWindow;
    double scale = 1.0;
    int scaleCalls = 0;

private:
    std::vector<std::string>& calls;
};
int FakeEditor::hostWindow = 0;
} // namespace

TEST(View, OnlyEditorMakesAView)
{
    const std::unique_ptr<vst3host::Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    // The match is exact: a capital, a trailing space, a longer word, an empty name and a null
    // pointer each give no view.
    const struct
    {
        const char* name;
        bool made;
    } cases[] = {{"editor", true},   {"Editor", false}, {"editor ", false},
                 {"editors", false}, {"", false},       {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        IPlugView* view = plugin->Controller()->createView(c.name);
        EXPECT_EQ(view != nullptr, c.made);
        if (view != nullptr)
        {
            // A count of zero shows that the caller had the only reference to the new view.
            EXPECT_EQ(view->release(), 0u);
        }
    }
}

TEST(View, WithoutAnEditorOnlyRemovedAndOnSizeSucceed)
{
    bool destroyed = false;
    auto* plug = new WatchedPlain(destroyed);
    ASSERT_EQ(plug->Editor(), nullptr);
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    // Passed to getSize and onSize below. The refusals must come from the missing editor, not from
    // a bad pointer.
    ViewRect rect{1, 2, 3, 4};
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->getSize(&rect), kResultFalse);
    EXPECT_EQ(view->onSize(&rect), kResultOk);
    // attached has just failed, so this also shows that removed needs no successful attached
    // before it.
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    view->release();
    plug->release();
    EXPECT_TRUE(destroyed);
}

TEST(View, ForwardsWindowRequestsToTheEditor)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    // Puts the fake in place of the limiter's own editor, so that window calls are logged and no
    // real window opens.
    plug->AttachEditor(std::make_unique<FakeEditor>(plug->calls));
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
#if defined(__linux__)
    const FIDString native = kPlatformTypeX11EmbedWindowID;
    const FIDString other = kPlatformTypeHWND;
    // The window runs on the host's run loop, which the frame hands out.
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    frame->SetRunLoop(loop.get());
    view->setFrame(frame.get());
    // The order matters: the run loop reaches the editor before the window opens and is taken back
    // before the plug-in hears that the editor opened.
    const std::vector<std::string> open = {"run loop", "open in host window", "no run loop",
                                           "opened"};
#else
    const FIDString native = kPlatformTypeHWND;
    const FIDString other = kPlatformTypeX11EmbedWindowID;
    const std::vector<std::string> open = {"open in host window", "opened"};
#endif
    EXPECT_EQ(view->isPlatformTypeSupported(native), kResultTrue);
    EXPECT_EQ(view->isPlatformTypeSupported(other), kResultFalse);

    // Filled with non-zero values so that the checks below prove getSize writes all four edges,
    // including the zeros for left and top.
    ViewRect rect{1, 2, 3, 4};
    EXPECT_EQ(view->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, 369);
    EXPECT_EQ(rect.bottom, 100);

    // Only the build's own type opens a window; any type tells the plug-in the editor opened.
    std::vector<std::string> expected = open;
    EXPECT_EQ(view->attached(&FakeEditor::hostWindow, native), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->attached(&FakeEditor::hostWindow, other), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    // The first removed gives "closed", "close"; the attach with the other type adds only
    // "opened"; the second removed gives the same pair again. CloseWindow is thus called even when
    // no window was opened, and an editor has to cope with that. The plug-in hears of the closing
    // before the window goes.
    for (const char* call : {"closed", "close", "opened", "closed", "close"})
        expected.push_back(call);
    EXPECT_EQ(plug->calls, expected);
    view->setFrame(nullptr);
    view->release();
    plug->release();
    EXPECT_TRUE(destroyed);
}

#if defined(__linux__)
// Both attempts use the supported platform type, so only the run loop can be the reason for the
// failure.
TEST(View, WithoutTheHostsRunLoopAttachedFailsAndOpensNothing)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    plug->AttachEditor(std::make_unique<FakeEditor>(plug->calls));
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->attached(&FakeEditor::hostWindow, kPlatformTypeX11EmbedWindowID),
              kResultFalse); // no frame at all
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    view->setFrame(frame.get());
    EXPECT_EQ(view->attached(&FakeEditor::hostWindow, kPlatformTypeX11EmbedWindowID),
              kResultFalse); // a frame without a run loop
    // Not even "opened" is logged: a failed attached leaves the plug-in untold, and no removed has
    // to follow it.
    EXPECT_TRUE(plug->calls.empty());
    view->setFrame(nullptr);
    view->release();
    plug->release();
    EXPECT_TRUE(destroyed);
}
#endif

TEST(View, OpenViewsAreListedAndKeepThePluginAlive)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    IPlugView* first = plug->createView("editor");
    IPlugView* second = plug->createView("editor");
    ASSERT_EQ(plug->ViewCount(), 2);
    // The list keeps the order of creation. The cast brings both sides to the same interface type
    // before the pointers are compared.
    EXPECT_EQ(static_cast<IPlugView*>(plug->View(0)), first);
    EXPECT_EQ(static_cast<IPlugView*>(plug->View(1)), second);

    EXPECT_EQ(first->release(), 0u);
    ASSERT_EQ(plug->ViewCount(), 1);
    // Releasing the first view took it off the list, so the second moved from index 1 to index 0.
    // An index is not a lasting handle to a view.
    EXPECT_EQ(static_cast<IPlugView*>(plug->View(0)), second);

    // The host lets go of the plug-in first: the view still holds it.
    plug->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(second->removed(), kResultOk);
    // This release drops the last hold on the plug-in and deletes it, so plug must not be used
    // after this line; only the local flag may be read.
    second->release();
    EXPECT_TRUE(destroyed);
}

TEST(View, TerminateForgetsViewsThatStillReleaseThePlugin)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    IPlugView* view = plug->createView("editor");
    ASSERT_EQ(plug->ViewCount(), 1);
    // Empties the list but does not end the view's hold on the plug-in. The later release of the
    // view must work although the list no longer has it.
    EXPECT_EQ(plug->terminate(), kResultOk);
    EXPECT_EQ(plug->ViewCount(), 0);
    plug->release();
    EXPECT_FALSE(destroyed);
    view->release();
    EXPECT_TRUE(destroyed);
}

namespace
{
// Starts from an all-zero rectangle, so a failed getSize returns zeros. The check is an EXPECT
// because a fatal ASSERT cannot be used in a function that returns a value.
ViewRect SizeOf(IPlugView* view)
{
    ViewRect rect{};
    EXPECT_EQ(view->getSize(&rect), kResultOk);
    return rect;
}

// Returns a borrowed pointer, or null if the interface is not offered. queryInterface added a
// reference that is given back at once, so the result is valid only while the view lives and
// callers must not release it.
IPlugViewContentScaleSupport* ScaleSupportOf(IPlugView* view)
{
    void* found = nullptr;
    EXPECT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, &found), kResultOk);
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(found);
    if (scaling != nullptr)
        scaling->release(); // the view holds it
    return scaling;
}
} // namespace

TEST(View, ScaleBeforeAttachedSetsTheSizeAndANewViewStartsAtOne)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    plug->AttachEditor(std::make_unique<FakeEditor>(plug->calls));
    // The cast is sound because the line above attached a FakeEditor; the reference lasts only as
    // long as the plug-in keeps that editor.
    auto& editor = static_cast<FakeEditor&>(*plug->Editor());
    IPlugView* view = plug->createView("editor");
    IPlugViewContentScaleSupport* scaling = ScaleSupportOf(view);
    ASSERT_NE(scaling, nullptr);
    // No frame is set and nothing is attached, so there is no host to ask and the factor applies
    // at once: 369 × 2 = 738 and 100 × 2 = 200.
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_EQ(SizeOf(view).right, 738);
    EXPECT_EQ(SizeOf(view).bottom, 200);
    // Values below and above the accepted range, plus NaN, which compares false with everything
    // and would slip through a check that only looks for too small or too large.
    for (float bad : {0.0f, 0.5f, 4.5f, -1.0f, std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::infinity()})
    {
        SCOPED_TRACE(bad);
        EXPECT_EQ(scaling->setContentScaleFactor(bad), kResultFalse);
        EXPECT_EQ(editor.scale, 2.0);
    }
    view->release();
    // The same editor stood at 2.0 for the last view, so a size of 369 by 100 shows that the
    // factor does not carry over to the next one.
    IPlugView* next = plug->createView("editor");
    EXPECT_EQ(SizeOf(next).right, 369);
    EXPECT_EQ(SizeOf(next).bottom, 100);
    next->release();
    plug->release();
    EXPECT_TRUE(destroyed);
}

// While attached the view asks the frame for the new size and the editor takes the scale with
// the host's onSize of that size, whenever it comes; a refused size changes nothing.
TEST(View, ScaleWhileAttachedGoesThroughResizeViewAndOnSize)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    plug->AttachEditor(std::make_unique<FakeEditor>(plug->calls));
    auto& editor = static_cast<FakeEditor&>(*plug->Editor());
    IPlugView* view = plug->createView("editor");
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
#if defined(__linux__)
    const FIDString native = kPlatformTypeX11EmbedWindowID;
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    frame->SetRunLoop(loop.get());
#else
    const FIDString native = kPlatformTypeHWND;
#endif
    view->setFrame(frame.get());
    ASSERT_EQ(view->attached(&FakeEditor::hostWindow, native), kResultOk);
    IPlugViewContentScaleSupport* scaling = ScaleSupportOf(view);

    // A host that answers later.
    EXPECT_EQ(scaling->setContentScaleFactor(1.5f), kResultOk);
    // One request, for 369 × 1.5 = 553.5 rounded to 554, by 150.
    ASSERT_EQ(frame->Resizes().size(), 1u);
    EXPECT_EQ(frame->Resizes()[0].rect.right, 554);
    EXPECT_EQ(frame->Resizes()[0].rect.bottom, 150);
    EXPECT_EQ(editor.scale, 1.0);
    EXPECT_EQ(SizeOf(view).right, 554); // what the view asked for
    ViewRect other{0, 0, 400, 120};
    // 400 by 120 does not match the pending 554 by 150. The request stays open, as the matching
    // size below still brings the factor in.
    view->onSize(&other); // some other size: not the answer
    EXPECT_EQ(editor.scale, 1.0);
    ViewRect answer = frame->Resizes()[0].rect;
    EXPECT_EQ(view->onSize(&answer), kResultOk);
    EXPECT_EQ(editor.scale, 1.5);

    // A host that answers inside resizeView.
    frame->AnswerWithOnSize(true);
    // Here onSize arrives while resizeView is still running, so the view must have noted the
    // pending factor before it asks the frame. The editor is at 2.0 by the time this call returns.
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_EQ(editor.scale, 2.0);
    EXPECT_EQ(SizeOf(view).right, 738);

    // A host that refuses.
    frame->SetResult(kResultFalse);
    EXPECT_EQ(scaling->setContentScaleFactor(3.0f), kResultFalse);
    EXPECT_EQ(editor.scale, 2.0);
    // The refused request is dropped: the size is back to 738, not the 1107 that a factor of 3
    // would give.
    EXPECT_EQ(SizeOf(view).right, 738);

    // The view is closed while its frame is still set, then lets go of the frame, and only then is
    // released.
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    view->release();
    plug->release();
    EXPECT_TRUE(destroyed);
}
