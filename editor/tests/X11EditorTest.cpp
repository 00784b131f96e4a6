// The editor's X11 window inside a host window of the test's own, on a virtual X server: the
// built module is loaded through the test host, whose frame offers a run loop the test drives.
// Input is synthesised with XTest, so it reaches the editor the way a user's does.
#include "editor/tests/PictureChecks.h"
#include "editor/tests/PngFile.h"
#include "module/tests/ModuleFixture.h"
#include "vst3/api/IPlugView.h"
#include "vst3host/HostPlugFrame.h"
#include "vst3host/HostRunLoop.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <dirent.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>
// gtest comes before Xlib, whose macros (None, Bool) would rename parts of it.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "editor/tests/X11TestDisplay.h"
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

using namespace Steinberg;
using namespace std::chrono_literals;
using namespace vst3host;
using Edit = HostComponentHandler::Edit;

namespace
{
// Points of the limiter's editor (369 × 100): knob pictures at y 26..69, value texts at 70..90.
constexpr int kAttackKnobX = 46;
constexpr int kReleaseKnobX = 115;
constexpr int kThresholdKnobX = 184;
constexpr int kKnobY = 47;
constexpr int kValueTextY = 80;

int OpenDescriptors()
{
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd"))
    {
        while (readdir(dir) != nullptr)
            ++count;
        closedir(dir);
    }
    return count;
}

// The host: a top-level window of its own connection with the plug-in's view inside, and the
// run loop of its UI thread.
class X11Editor : public testing::Test
{
protected:
    void SetUp() override
    {
        display = OpenTestDisplay();
        ASSERT_NE(display, nullptr) << "no X server (DISPLAY)";
        int event = 0, error = 0, major = 0, minor = 0;
        ASSERT_TRUE(XTestQueryExtension(display, &event, &error, &major, &minor));
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 250, 0, 0,
                                   0x808080);
        XMapWindow(display, host);
        XSync(display, False);

        plugin = MakeEffect(LoadModule());
        ASSERT_TRUE(plugin);
        frame->SetRunLoop(loop.get());
    }

    void TearDown() override
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        plugin.reset();
        if (display != nullptr)
        {
            if (host != 0)
                XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // A view attached to the host window, at a display scale the host sets first unless it is
    // 1; false when attached refuses.
    bool Attach(float scale = 1.0f)
    {
        view = plugin->Controller()->createView("editor");
        if (view == nullptr)
            return false;
        view->setFrame(frame.get());
        if (scale != 1.0f && SetScale(scale) != kResultOk)
            return false;
        const bool attached =
            view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)),
                           kPlatformTypeX11EmbedWindowID) == kResultOk;
        // The first ticks draw everything, as after a window opens.
        Pump();
        loop->FireTimers();
        loop->FireTimers();
        Pump();
        plugin->Handler().Clear();
        return attached;
    }

    tresult SetScale(float factor)
    {
        void* found = nullptr;
        if (view->queryInterface(IPlugViewContentScaleSupport::iid, &found) != kResultOk)
            return kNoInterface;
        auto* scaling = static_cast<IPlugViewContentScaleSupport*>(found);
        const tresult result = scaling->setContentScaleFactor(factor);
        scaling->release();
        return result;
    }
    // Lets go of the view, as a host closing the plug-in's window does.
    void Detach()
    {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
        XSync(display, False);
    }
    // The editor window's pixels as 0xRRGGBB, rows packed; empty without a window.
    std::vector<std::uint32_t> Capture(int width, int height)
    {
        const std::vector<Window> inside = Children(host);
        if (inside.empty())
            return {};
        XImage* image = XGetImage(display, inside[0], 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr)
            return {};
        std::vector<std::uint32_t> pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }
    XWindowAttributes EditorWindow() const
    {
        XWindowAttributes attributes{};
        const std::vector<Window> inside = Children(host);
        if (!inside.empty())
            XGetWindowAttributes(display, inside[0], &attributes);
        return attributes;
    }

    std::vector<Window> Children(Window parent) const
    {
        Window root = 0, up = 0;
        Window* list = nullptr;
        unsigned count = 0;
        std::vector<Window> children;
        if (XQueryTree(display, parent, &root, &up, &list, &count) != 0)
        {
            children.assign(list, list + count);
            XFree(list);
        }
        return children;
    }

    // Hands everything the test sent to the editor and lets it handle what arrives.
    void Pump()
    {
        XSync(display, False);
        loop->DispatchEvents(200ms);
        while (loop->DispatchEvents(20ms))
        {
        }
    }

    // XTest input at editor coordinates (the host window sits at the screen's origin).
    void MoveTo(int x, int y)
    {
        XTestFakeMotionEvent(display, DefaultScreen(display), x, y, 0);
        Pump();
    }
    void Button(unsigned button, bool down)
    {
        XTestFakeButtonEvent(display, button, down ? True : False, 0);
        Pump();
    }
    void Click(int x, int y, unsigned button = Button1)
    {
        MoveTo(x, y);
        Button(button, true);
        Button(button, false);
    }
    void Key(KeySym sym, bool shift = false)
    {
        const KeyCode shiftKey = XKeysymToKeycode(display, XK_Shift_L);
        if (shift)
            XTestFakeKeyEvent(display, shiftKey, True, 0);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), True, 0);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, sym), False, 0);
        if (shift)
            XTestFakeKeyEvent(display, shiftKey, False, 0);
        Pump();
    }

    double Normalized(Vst::ParamID id, double plain) const
    {
        return plugin->PlainToNormalized(id, plain);
    }
    std::vector<Edit> Edits() const { return plugin->Handler().Edits(); }
    // Pixels of the colour 0xRRGGBB in an area of the editor window.
    int CountPixels(int left, int top, int right, int bottom, unsigned long colour)
    {
        const std::vector<Window> inside = Children(host);
        if (inside.empty())
            return 0;
        XImage* image =
            XGetImage(display, inside[0], left, top, static_cast<unsigned>(right - left),
                      static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        int count = 0;
        for (int y = 0; y < bottom - top; ++y)
            for (int x = 0; x < right - left; ++x)
                count += (XGetPixel(image, x, y) & 0xFFFFFF) == colour ? 1 : 0;
        XDestroyImage(image);
        return count;
    }
    // Long enough that the next press at the same place is not a double click.
    static void Pause() { std::this_thread::sleep_for(450ms); }

    Display* display = nullptr;
    Window host = 0;
    std::unique_ptr<Vst3Plugin> plugin;
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    IPlugView* view = nullptr;
};

void ExpectEdit(const Edit& edit, Edit::Kind kind, Vst::ParamID id, double value = 0.0)
{
    EXPECT_EQ(edit.kind, kind);
    EXPECT_EQ(edit.id, id);
    EXPECT_NEAR(edit.value, value, 1e-12);
}
} // namespace

TEST_F(X11Editor, AttachedEmbedsA369By100ChildOnTheHostsRunLoop)
{
    ASSERT_TRUE(Attach());
    const std::vector<Window> inside = Children(host);
    ASSERT_EQ(inside.size(), 1u);
    XWindowAttributes attributes{};
    ASSERT_NE(XGetWindowAttributes(display, inside[0], &attributes), 0);
    EXPECT_EQ(attributes.width, 369);
    EXPECT_EQ(attributes.height, 100);
    EXPECT_EQ(attributes.map_state, IsViewable);

    // _XEMBED_INFO: version 0, mapped.
    const Atom info = XInternAtom(display, "_XEMBED_INFO", False);
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(display, inside[0], info, 0, 2, False, info, &type, &format,
                                 &count, &after, &data),
              Success);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(format, 32);
    const long* words = reinterpret_cast<const long*>(data);
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 1);
    XFree(data);

    // One descriptor handler and one 40 ms timer (25 redraws a second).
    ASSERT_EQ(loop->EventHandlerCount(), 1);
    ASSERT_EQ(loop->TimerCount(), 1);
    EXPECT_EQ(loop->TimerMilliseconds(0), 40u);

    // The window shows the editor's pixels, not the host's grey.
    EXPECT_LT(CountPixels(0, 0, 369, 100, 0x808080), 369 * 100 / 2);

    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(loop->EventHandlerCount(), 0);
    EXPECT_EQ(loop->TimerCount(), 0);
    XSync(display, False);
    EXPECT_TRUE(Children(host).empty());
}

TEST_F(X11Editor, WithoutARunLoopAttachedFails)
{
    frame->SetRunLoop(nullptr);
    EXPECT_FALSE(Attach());
    EXPECT_TRUE(Children(host).empty());
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
}

// A host window of a 32-bit visual (with alpha, as under a compositor): the editor is opaque
// there, whatever the surface keeps in its alpha byte.
TEST_F(X11Editor, InAHostWindowWithAlphaTheEditorIsOpaque)
{
    XVisualInfo found{};
    if (XMatchVisualInfo(display, DefaultScreen(display), 32, TrueColor, &found) == 0)
        GTEST_SKIP() << "no 32-bit visual";
    XSetWindowAttributes attributes{};
    attributes.colormap =
        XCreateColormap(display, DefaultRootWindow(display), found.visual, AllocNone);
    attributes.border_pixel = 0;
    attributes.background_pixel = 0;
    XDestroyWindow(display, host);
    host = XCreateWindow(display, DefaultRootWindow(display), 0, 0, 400, 150, 0, 32, InputOutput,
                         found.visual, CWColormap | CWBorderPixel | CWBackPixel, &attributes);
    XMapWindow(display, host);
    XSync(display, False);
    ASSERT_TRUE(Attach());
    const std::vector<Window> inside = Children(host);
    ASSERT_EQ(inside.size(), 1u);
    XImage* image = XGetImage(display, inside[0], 0, 0, 369, 100, AllPlanes, ZPixmap);
    ASSERT_NE(image, nullptr);
    int transparent = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 369; ++x)
            transparent += (XGetPixel(image, x, y) >> 24) != 0xFF ? 1 : 0;
    XDestroyImage(image);
    EXPECT_EQ(transparent, 0);
    EXPECT_EQ(view->removed(), kResultOk);
    XFreeColormap(display, attributes.colormap);
}

TEST_F(X11Editor, AHostThatDestroysItsWindowFirstKeepsRunning)
{
    ASSERT_TRUE(Attach());
    Click(kReleaseKnobX, kKnobY, Button4); // Release needs drawing at the next tick
    // The host's window goes, and the editor's child with it, before the view is removed: the
    // editor's drawing and closing fail quietly instead of ending the process.
    const Window gone = host;
    XDestroyWindow(display, host);
    host = 0;
    Pump();
    loop->FireTimers();
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
    // Attaching to a window that no longer exists is refused.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(gone)),
                             kPlatformTypeX11EmbedWindowID),
              kResultFalse);
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
}

// A tick with nothing to draw sends nothing and waits for no answer, so a server that is slow
// to answer (here: held by the host's own connection) doesn't hold up the host's thread.
TEST_F(X11Editor, AnIdleTickDoesNotWaitForTheServer)
{
    ASSERT_TRUE(Attach());
    loop->FireTimers();
    std::atomic<bool> ticked{false};
    bool tickedWhileHeld = false;
    XGrabServer(display);
    XSync(display, False);
    std::thread holder(
        [&]
        {
            std::this_thread::sleep_for(1s);
            tickedWhileHeld = ticked;
            XUngrabServer(display);
            XSync(display, False);
        });
    loop->FireTimers();
    ticked = true;
    holder.join();
    EXPECT_TRUE(tickedWhileHeld);
}

TEST_F(X11Editor, DraggingAKnobEditsItsParameter)
{
    ASSERT_TRUE(Attach());
    const double start = std::sqrt(0.1); // Attack's 10 ms
    MoveTo(kAttackKnobX, kKnobY);
    Button(Button1, true);
    MoveTo(kAttackKnobX, kKnobY - 43);
    Button(Button1, false);
    const std::vector<Edit> edits = Edits();
    ASSERT_EQ(edits.size(), 4u);
    ExpectEdit(edits[0], Edit::kBegin, kAttackId);
    ExpectEdit(edits[1], Edit::kPerform, kAttackId, start); // the unchanged value, at once
    // 43 pixels up on a 64-pixel control with gearing 4.
    ExpectEdit(edits[2], Edit::kPerform, kAttackId, start + 43.0 / 64.0 / 4.0);
    ExpectEdit(edits[3], Edit::kEnd, kAttackId);

    // A double click brings the default back, without an edit gesture of its own: the release
    // after it ends no gesture, so the host sees no unmatched end.
    Pause();
    plugin->Handler().Clear();
    Click(kAttackKnobX, kKnobY);
    Click(kAttackKnobX, kKnobY);
    const std::vector<Edit> again = Edits();
    ASSERT_EQ(again.size(), 4u);
    ExpectEdit(again[2], Edit::kEnd, kAttackId);
    ExpectEdit(again[3], Edit::kPerform, kAttackId, start);
}

// The middle button presses a knob too; its release ends that edit.
TEST_F(X11Editor, AMiddleClickOnAKnobIsOneWholeEdit)
{
    ASSERT_TRUE(Attach());
    Click(kAttackKnobX, kKnobY, Button2);
    const std::vector<Edit> edits = Edits();
    ASSERT_GE(edits.size(), 2u);
    ExpectEdit(edits.front(), Edit::kBegin, kAttackId);
    ExpectEdit(edits.back(), Edit::kEnd, kAttackId);
}

TEST_F(X11Editor, MovesQueuedAfterTheReleaseDoNotJoinTheDrag)
{
    ASSERT_TRUE(Attach());
    MoveTo(kAttackKnobX, kKnobY);
    // All of it arrives in one batch: the drag ends 43 pixels up, where the button was released.
    XTestFakeButtonEvent(display, Button1, True, 0);
    XTestFakeMotionEvent(display, DefaultScreen(display), kAttackKnobX, kKnobY - 43, 0);
    XTestFakeButtonEvent(display, Button1, False, 0);
    XTestFakeMotionEvent(display, DefaultScreen(display), kAttackKnobX, kKnobY - 60, 0);
    Pump();
    const std::vector<Edit> edits = Edits();
    ASSERT_EQ(edits.size(), 4u);
    ExpectEdit(edits[2], Edit::kPerform, kAttackId, std::sqrt(0.1) + 43.0 / 64.0 / 4.0);
    ExpectEdit(edits[3], Edit::kEnd, kAttackId);
}

TEST_F(X11Editor, RightClickShowsTheHostsMenuAndWheelNotchesEditWithoutNotices)
{
    ASSERT_TRUE(Attach());
    Click(kThresholdKnobX, kKnobY, Button3);
    // The knob never sees the press: no edit begins and no value is sent, and the release
    // ends no gesture at the host.
    EXPECT_TRUE(Edits().empty());
    const std::vector<HostComponentHandler::MenuRequest> menus = plugin->Handler().MenuRequests();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_TRUE(menus[0].hasParam);
    EXPECT_EQ(menus[0].id, kThresholdId);

    // Button 4 is one notch up: +0.01 on Release, no begin or end.
    plugin->Handler().Clear();
    Click(kReleaseKnobX, kKnobY, Button4);
    const std::vector<Edit> edits = Edits();
    ASSERT_EQ(edits.size(), 1u);
    ExpectEdit(edits[0], Edit::kPerform, kReleaseId, std::sqrt(0.1) + 0.01);
    Click(kReleaseKnobX, kKnobY, Button5);
    ASSERT_EQ(Edits().size(), 2u);
    ExpectEdit(Edits()[1], Edit::kPerform, kReleaseId, std::sqrt(0.1));
}

// The limiter's controls take no key: space, a letter and a key without a code all reach the
// host's window, as if the editor were not there.
TEST_F(X11Editor, KeysNoControlTakesGoToTheHostsWindow)
{
    XSelectInput(display, host, KeyPressMask);
    ASSERT_TRUE(Attach());
    Click(5, 5); // the focus, on the background
    for (KeySym sym : {XK_space, XK_q, XK_F5})
    {
        Key(sym);
        XSync(display, False);
        XEvent event{};
        ASSERT_TRUE(XCheckTypedWindowEvent(display, host, KeyPress, &event)) << sym;
        EXPECT_EQ(XLookupKeysym(&event.xkey, 0), sym);
    }
}

TEST_F(X11Editor, TheValueTextOpensAnEntryThatCommitsAtTheNextTick)
{
    ASSERT_TRUE(Attach());
    Click(kThresholdKnobX, kValueTextY);
    // The box lies over the value text (163, 70, 206, 90) in the entry's white, its text ("0.0")
    // selected.
    EXPECT_GT(CountPixels(163, 70, 207, 91, 0xFFFFFF), 100);
    EXPECT_GT(CountPixels(163, 70, 207, 91, 0x99C2FF), 20);
    plugin->Handler().Clear();

    // Home, then "-1" before the "0.0": -10 dB.
    Key(XK_Home);
    Key(XK_minus);
    Key(XK_1);
    Key(XK_Return);
    EXPECT_TRUE(Edits().empty()); // not before the tick
    loop->FireTimers();
    std::vector<Edit> edits = Edits();
    ASSERT_EQ(edits.size(), 1u); // no begin or end around a typed value
    ExpectEdit(edits[0], Edit::kPerform, kThresholdId, Normalized(kThresholdId, -10.0));

    // Letters are refused: 'a' leaves the selected "-10.0" in place for "-6" to replace.
    loop->FireTimers();
    Pause();
    Click(kThresholdKnobX, kValueTextY);
    plugin->Handler().Clear();
    Key(XK_a);
    Key(XK_minus);
    Key(XK_6);
    Key(XK_Return);
    loop->FireTimers();
    edits = Edits();
    ASSERT_EQ(edits.size(), 1u);
    ExpectEdit(edits[0], Edit::kPerform, kThresholdId, Normalized(kThresholdId, -6.0));

    // At most seven characters: "-12.3456" is taken as -12.345.
    loop->FireTimers();
    Pause();
    Click(kThresholdKnobX, kValueTextY);
    plugin->Handler().Clear();
    for (KeySym k : {XK_minus, XK_1, XK_2, XK_period, XK_3, XK_4, XK_5, XK_6})
        Key(k);
    Key(XK_Return);
    loop->FireTimers();
    edits = Edits();
    ASSERT_EQ(edits.size(), 1u);
    ExpectEdit(edits[0], Edit::kPerform, kThresholdId, Normalized(kThresholdId, -12.345));
}

TEST_F(X11Editor, TheWheelOrAClickElsewhereCancelsTheEntry)
{
    ASSERT_TRUE(Attach());
    // The wheel: the entry closes at the next tick and the value stays.
    Click(kThresholdKnobX, kValueTextY);
    Key(XK_5);
    Click(kThresholdKnobX, kValueTextY, Button5);
    loop->FireTimers();
    Key(XK_Return);
    loop->FireTimers();
    plugin->Handler().Clear();

    // A click elsewhere closes it at once; that click then reaches the control under it.
    Pause();
    Click(kThresholdKnobX, kValueTextY);
    Key(XK_5);
    Click(kReleaseKnobX, kKnobY);
    Key(XK_Return);
    loop->FireTimers();
    const std::vector<Edit> edits = Edits();
    for (const Edit& e : edits)
    {
        if (e.kind == Edit::kPerform)
        {
            EXPECT_NE(e.id, static_cast<Vst::ParamID>(kThresholdId)) << "the typed 5 was taken";
        }
    }
    ASSERT_EQ(edits.size(), 3u + 2u); // the Threshold click's begin and end, the Release click
    EXPECT_EQ(edits.back().id, static_cast<Vst::ParamID>(kReleaseId));
}

// A host may close the editor while the plug-in tells it of an edit: inside the run loop's
// callbacks, the editor must not touch the connection it just closed.
TEST_F(X11Editor, AViewRemovedWhileTheEditorReportsAnEditClosesCleanly)
{
    ASSERT_TRUE(Attach());
    plugin->Handler().SetPerformHook([this] { view->removed(); });
    Click(kReleaseKnobX, kKnobY, Button4); // from the descriptor's callback
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
    EXPECT_TRUE(Children(host).empty());

    plugin->Handler().SetPerformHook(nullptr);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)),
                             kPlatformTypeX11EmbedWindowID),
              kResultOk);
    loop->FireTimers();
    Click(kThresholdKnobX, kValueTextY);
    Key(XK_minus);
    Key(XK_5);
    Key(XK_Return);
    plugin->Handler().SetPerformHook([this] { view->removed(); });
    loop->FireTimers(); // the commit, from the timer's callback
    plugin->Handler().SetPerformHook(nullptr);
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
    ASSERT_FALSE(Edits().empty());
    EXPECT_EQ(Edits().back().id, static_cast<Vst::ParamID>(kThresholdId));
}

TEST_F(X11Editor, OpeningAndClosingAHundredTimesLeaksNoWindowOrConnection)
{
    // The first cycle settles what the process keeps once (fonts, Xlib's tables).
    ASSERT_TRUE(Attach());
    EXPECT_EQ(view->removed(), kResultOk);
    const int descriptors = OpenDescriptors();
    const std::size_t topLevels = Children(DefaultRootWindow(display)).size();
    const void* parent = reinterpret_cast<void*>(static_cast<std::uintptr_t>(host));
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(view->attached(const_cast<void*>(parent), kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        loop->FireTimers();
        ASSERT_EQ(view->removed(), kResultOk);
    }
    XSync(display, False);
    EXPECT_EQ(OpenDescriptors(), descriptors);
    EXPECT_TRUE(Children(host).empty());
    EXPECT_EQ(Children(DefaultRootWindow(display)).size(), topLevels);
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
}

TEST_F(X11Editor, TwoViewsOfTwoPluginsRunSideBySide)
{
    ASSERT_TRUE(Attach());
    std::unique_ptr<Vst3Plugin> second = MakeEffect(LoadModule());
    ASSERT_TRUE(second);
    IPlugView* other = second->Controller()->createView("editor");
    ASSERT_NE(other, nullptr);
    other->setFrame(frame.get());
    ASSERT_EQ(other->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)),
                              kPlatformTypeX11EmbedWindowID),
              kResultOk);
    EXPECT_EQ(Children(host).size(), 2u);
    EXPECT_EQ(loop->EventHandlerCount(), 2);
    EXPECT_EQ(loop->TimerCount(), 2);
    // The second window lies on top: a wheel notch there edits the second plug-in only.
    Click(kReleaseKnobX, kKnobY, Button4);
    EXPECT_TRUE(Edits().empty());
    EXPECT_EQ(second->Handler().Edits().size(), 1u);
    EXPECT_EQ(other->removed(), kResultOk);
    other->setFrame(nullptr);
    other->release();
    EXPECT_EQ(loop->EventHandlerCount(), 1);
    EXPECT_EQ(loop->TimerCount(), 1);
}

TEST_F(X11Editor, ALostConnectionToTheServerClosesTheEditorAndKeepsTheHostRunning)
{
    ASSERT_TRUE(Attach());
    // The editor's connection breaks as when the server goes away: Xlib's default reaction ends
    // the process. The editor drops its window and leaves the run loop instead.
    ASSERT_EQ(loop->EventHandlerCount(), 1);
    Click(kReleaseKnobX, kKnobY, Button4); // something to draw at the next tick
    ASSERT_EQ(shutdown(loop->EventDescriptor(0), SHUT_RDWR), 0);
    loop->FireTimers();
    loop->DispatchEvents(200ms);
    EXPECT_EQ(loop->EventHandlerCount() + loop->TimerCount(), 0);
    EXPECT_EQ(view->removed(), kResultOk);
    // The host's own connection is unaffected and the editor opens again.
    XSync(display, False);
    EXPECT_TRUE(Children(host).empty());
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)),
                             kPlatformTypeX11EmbedWindowID),
              kResultOk);
    EXPECT_EQ(Children(host).size(), 1u);
}

TEST_F(X11Editor, AtTwoTimesTheChildIsDrawnAtThatScale)
{
    ASSERT_TRUE(Attach());
    const std::vector<std::uint32_t> one = Capture(369, 100);
    Detach();
    ASSERT_TRUE(Attach(2.0f));
    EXPECT_EQ(EditorWindow().width, 738);
    EXPECT_EQ(EditorWindow().height, 200);
    const std::vector<std::uint32_t> two = Capture(738, 200);
    ASSERT_EQ(two.size(), 738u * 200u);
    ExpectDrawnAtTwo(two, one);
}

TEST_F(X11Editor, AtTwoTimesWhileAttachedTheWindowTakesTheNewSizeAndDragsAreGearedInLayoutPixels)
{
    frame->AnswerWithOnSize(true);
    ASSERT_TRUE(Attach());
    ASSERT_EQ(SetScale(2.0f), kResultOk);
    Pump();
    loop->FireTimers();
    Pump();
    ASSERT_FALSE(frame->Resizes().empty());
    EXPECT_EQ(frame->Resizes().back().rect.right, 738);
    EXPECT_EQ(EditorWindow().width, 738);
    EXPECT_EQ(EditorWindow().height, 200);

    const double start = std::sqrt(0.1);
    plugin->Handler().Clear();
    MoveTo(2 * kAttackKnobX, 2 * kKnobY);
    Button(Button1, true);
    MoveTo(2 * kAttackKnobX, 2 * kKnobY - 86);
    Button(Button1, false);
    const std::vector<Edit> edits = Edits();
    ASSERT_EQ(edits.size(), 4u);
    ExpectEdit(edits[2], Edit::kPerform, kAttackId, start + 43.0 / 64.0 / 4.0);
}

TEST_F(X11Editor, LoudAudioLightsTheMeterAtTheNextTick)
{
    ASSERT_TRUE(Attach());
    ASSERT_TRUE(PrepareLoudSine(*plugin));
    for (int tick = 0; tick < 2; ++tick)
        loop->FireTimers();
    Pump();
    const std::vector<std::uint32_t> atRest = Capture(369, 100);
    ASSERT_TRUE(PlayLoudSine(*plugin, 0.3));
    loop->FireTimers();
    Pump();
    ExpectMeterLitAtTwelveDb(Capture(369, 100), atRest);
}

// A host that makes the editor's window wider than the editor (to fit its own toolbar) gets the
// panel's dark edge colour beyond it, not whatever was on the screen.
TEST_F(X11Editor, AWindowTheHostMadeLargerIsFilledBeyondTheEditor)
{
    ASSERT_TRUE(Attach());
    const std::vector<Window> inside = Children(host);
    ASSERT_EQ(inside.size(), 1u);
    XResizeWindow(display, inside[0], 420, 120);
    Pump();
    EXPECT_EQ(CountPixels(369, 0, 420, 120, 0x323336), 51 * 120);
    EXPECT_EQ(CountPixels(0, 100, 369, 120, 0x323336), 369 * 20);
}

// The grip in the bottom-right corner dragged with the pointer: the host is asked for each size
// (and answers with onSize), the window takes it, and what the window shows is the editor drawn
// at that size. With ZARVO_RESIZE_SHOTS naming a folder, the pictures after each drag are
// written there (resize-x11-1x.png, -1.6x, -3x).
TEST_F(X11Editor, DraggingTheGripResizesTheWindowThroughTheHost)
{
    XResizeWindow(display, host, 1200, 350);
    frame->AnswerWithOnSize(true);
    ASSERT_TRUE(Attach());
    const std::vector<std::uint32_t> one = Capture(369, 100);
    const struct
    {
        int width, height;
        const char* name;
    } sizes[] = {{590, 160, "1.6x"}, {1107, 300, "3x"}, {369, 100, "1x"}};
    int width = 369;
    int height = 100;
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.name);
        // From 6 pixels inside the corner to where the new corner lies, in a few moves.
        MoveTo(width - 6, height - 6);
        Button(Button1, true);
        for (int step = 1; step <= 4; ++step)
            MoveTo(width - 6 + (size.width - width) * step / 4,
                   height - 6 + (size.height - height) * step / 4);
        Button(Button1, false);
        loop->FireTimers();
        Pump();
        width = size.width;
        height = size.height;
        ASSERT_FALSE(frame->Resizes().empty());
        EXPECT_EQ(frame->Resizes().back().rect.right, width);
        EXPECT_EQ(frame->Resizes().back().rect.bottom, height);
        EXPECT_EQ(EditorWindow().width, width);
        EXPECT_EQ(EditorWindow().height, height);
        const std::vector<std::uint32_t> shown = Capture(width, height);
        ExpectReducesToOne(shown, width, height, one);
        EXPECT_TRUE(WritePngInto("ZARVO_RESIZE_SHOTS",
                                 std::string("resize-x11-") + size.name + ".png", shown, width,
                                 height));
    }
    // No edit reached the host: the grip has no parameter.
    EXPECT_TRUE(Edits().empty());
}

namespace
{
// Pixels of the ceiling's mode name (the accent amber) in a window picture at a whole scale.
int AmberInCeiling(const std::vector<std::uint32_t>& pixels, int scale)
{
    int amber = 0;
    for (int y = 0; y < 12 * scale; ++y)
        for (int x = 281 * scale; x < 369 * scale; ++x)
        {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * 369 * scale + x];
            amber += ((p >> 16) & 0xFF) > 180 && ((p >> 8) & 0xFF) > 100 && (p & 0xFF) < 90;
        }
    return amber;
}
} // namespace

// The ceiling's control in the real window: a click opens its menu, whose last entry turns the
// true-peak ceiling on in one edit of the mode; the mode's name then shows, and a drag on the
// level moves it in one edit of the level. At 1× and 2×; with ZARVO_CEILING_SHOTS naming a
// folder, the window at rest, with the menu open and on is written there.
TEST_F(X11Editor, TheCeilingsMenuTurnsItOnAndADragMovesItsLevel)
{
    constexpr Vst::ParamID kModeId = 5;
    constexpr Vst::ParamID kLevelId = 6;
    for (const int scale : {1, 2})
    {
        SCOPED_TRACE(scale);
        ASSERT_TRUE(Attach(static_cast<float>(scale)));
        const int w = 369 * scale;
        const int h = 100 * scale;
        const std::vector<std::uint32_t> off = Capture(w, h);
        EXPECT_EQ(AmberInCeiling(off, scale), 0);
        EXPECT_TRUE(WritePngInto("ZARVO_CEILING_SHOTS",
                                 "x11-ceiling-off-" + std::to_string(scale) + "x.png", off, w, h));

        // Someone waits for the menu on a connection of their own, takes a picture of the
        // screen and clicks its last row.
        std::atomic<bool> finished{false};
        std::thread person(
            [&]
            {
                Display* own = OpenTestDisplay();
                if (own == nullptr)
                    return;
                const XWindowAttributes menu = WaitForMenu(own, finished, 300);
                if (menu.width > 0)
                {
                    std::this_thread::sleep_for(100ms);
                    const int sw = 560 * scale;
                    const int sh = 130 * scale;
                    if (XImage* image = XGetImage(own, DefaultRootWindow(own), 0, 0, sw, sh,
                                                  AllPlanes, ZPixmap))
                    {
                        std::vector<std::uint32_t> screen;
                        for (int y = 0; y < sh; ++y)
                            for (int x = 0; x < sw; ++x)
                                screen.push_back(
                                    static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
                        XDestroyImage(image);
                        EXPECT_TRUE(WritePngInto(
                            "ZARVO_CEILING_SHOTS",
                            "x11-ceiling-menu-" + std::to_string(scale) + "x.png", screen, sw, sh));
                    }
                    XTestFakeMotionEvent(own, DefaultScreen(own), menu.x + menu.width / 2,
                                         menu.y + menu.height - 4 * scale, 0);
                    XTestFakeButtonEvent(own, Button1, True, 0);
                    XTestFakeButtonEvent(own, Button1, False, 0);
                    XSync(own, False);
                }
                XCloseDisplay(own);
            });
        Click(300 * scale, 6 * scale);
        finished = true;
        person.join();
        const std::vector<Edit> chosen = Edits();
        ASSERT_EQ(chosen.size(), 3u);
        ExpectEdit(chosen[0], Edit::kBegin, kModeId);
        ExpectEdit(chosen[1], Edit::kPerform, kModeId, 1.0);
        ExpectEdit(chosen[2], Edit::kEnd, kModeId);

        loop->FireTimers();
        loop->FireTimers();
        Pump();
        const std::vector<std::uint32_t> on = Capture(w, h);
        EXPECT_GT(AmberInCeiling(on, scale), 4 * scale * scale);
        EXPECT_TRUE(WritePngInto("ZARVO_CEILING_SHOTS",
                                 "x11-ceiling-tp-" + std::to_string(scale) + "x.png", on, w, h));

        // 32 layout pixels down on the level: 2.5 dB down.
        Pause();
        plugin->Handler().Clear();
        MoveTo(345 * scale, 6 * scale);
        Button(Button1, true);
        MoveTo(345 * scale, 38 * scale);
        Button(Button1, false);
        const std::vector<Edit> dragged = Edits();
        ASSERT_GE(dragged.size(), 3u);
        ExpectEdit(dragged.front(), Edit::kBegin, kLevelId);
        ExpectEdit(dragged[dragged.size() - 2], Edit::kPerform, kLevelId, Normalized(6, -3.5));
        ExpectEdit(dragged.back(), Edit::kEnd, kLevelId);
        Detach();
        // A fresh plug-in, with its ceiling off, for the next scale.
        plugin.reset();
        plugin = MakeEffect(LoadModule());
        ASSERT_TRUE(plugin);
    }
}
