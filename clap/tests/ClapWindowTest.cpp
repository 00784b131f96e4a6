// The editor's window through clap.gui, embedded in a window of the test's own (X11 under Xvfb,
// Win32 under Wine): on Linux it runs on the host's fd and timer support, registered while the
// window is open and gone after destroy; a new scale asks the host for the new size.
#include "clap/tests/ClapFixture.h"
#include "editor/tests/PictureChecks.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <utility>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include "editor/tests/X11TestDisplay.h"

#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <chrono>
#include <fontconfig/fontconfig.h>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
// The editor's fonts come through fontconfig, which loses a few bytes of its own while it reads
// its configuration, once per process. The program links fontconfig itself (FcGetVersion below),
// so that the library, and the leak checker's view of it, outlive the module.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
#endif
#endif

namespace
{
#if defined(_WIN32)
struct ParentWindow
{
    HWND hwnd = CreateWindowExW(0, L"STATIC", L"host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800,
                                300, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    ~ParentWindow() { DestroyWindow(hwnd); }
    clap_window_t AsClap() const
    {
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_WIN32;
        window.win32 = hwnd;
        return window;
    }
    bool HasChild() const { return GetWindow(hwnd, GW_CHILD) != nullptr; }
    std::pair<int, int> ChildSize() const
    {
        RECT client{};
        GetClientRect(GetWindow(hwnd, GW_CHILD), &client);
        return {client.right - client.left, client.bottom - client.top};
    }
    // A left-button drag in the editor window from one place to another, in a few moves, with
    // the window's own mouse messages.
    void Drag(int fromX, int fromY, int toX, int toY, claphost::ClapHost&) const
    {
        const HWND editor = GetWindow(hwnd, GW_CHILD);
        SendMessageW(editor, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(fromX, fromY));
        for (int step = 1; step <= 4; ++step)
            SendMessageW(
                editor, WM_MOUSEMOVE, MK_LBUTTON,
                MAKELPARAM(fromX + (toX - fromX) * step / 4, fromY + (toY - fromY) * step / 4));
        SendMessageW(editor, WM_LBUTTONUP, 0, MAKELPARAM(toX, toY));
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
};
#else
struct ParentWindow
{
    Display* display = OpenTestDisplay();
    Window window = display != nullptr ? XCreateSimpleWindow(display, DefaultRootWindow(display), 0,
                                                             0, 800, 300, 0, 0, 0)
                                       : 0;
    ParentWindow()
    {
        if (display != nullptr)
        {
            XMapWindow(display, window);
            XSync(display, False);
        }
    }
    ~ParentWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    clap_window_t AsClap() const
    {
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window;
        return parent;
    }
    bool HasChild() const
    {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &up, &children, &count);
        if (children != nullptr)
            XFree(children);
        return count > 0;
    }
    Window Child() const
    {
        Window root = 0, up = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        XQueryTree(display, window, &root, &up, &children, &count);
        const Window child = count > 0 ? children[0] : 0;
        if (children != nullptr)
            XFree(children);
        return child;
    }
    std::pair<int, int> ChildSize() const
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, Child(), &attributes);
        return {attributes.width, attributes.height};
    }
    // The editor window's pixels (0xRRGGBB), rows tightly packed.
    std::vector<std::uint32_t> Capture(int width, int height) const
    {
        XImage* image = XGetImage(display, Child(), 0, 0, static_cast<unsigned>(width),
                                  static_cast<unsigned>(height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }
    // The host's loop for a while, after handing the X server what the test sent.
    void Pump(claphost::ClapHost& host) const
    {
        XSync(display, False);
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(150);
        while (std::chrono::steady_clock::now() < end)
        {
            host.RunLoopOnce();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // A left-button drag with the pointer (XTest) from one place in the editor to another, in
    // a few moves; the host window sits at the screen's origin.
    void Drag(int fromX, int fromY, int toX, int toY, claphost::ClapHost& host) const
    {
        const int screen = DefaultScreen(display);
        XTestFakeMotionEvent(display, screen, fromX, fromY, 0);
        Pump(host);
        XTestFakeButtonEvent(display, Button1, True, 0);
        Pump(host);
        for (int step = 1; step <= 4; ++step)
        {
            XTestFakeMotionEvent(display, screen, fromX + (toX - fromX) * step / 4,
                                 fromY + (toY - fromY) * step / 4, 0);
            Pump(host);
        }
        XTestFakeButtonEvent(display, Button1, False, 0);
        Pump(host);
    }
};
#endif
} // namespace

TEST(ClapWindow, EmbedsScalesAndCloses)
{
    ParentWindow parent;
#if !defined(_WIN32)
    ASSERT_NE(parent.display, nullptr) << "no X server";
    ASSERT_GT(FcGetVersion(), 0);
#endif
    auto plugin = MakeClapEffect(LoadClapModule(), 256);
    ASSERT_TRUE(plugin);
    const clap_plugin_t* p = plugin->Raw();
    claphost::ClapHost& host = plugin->Host();
    const auto* gui = plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    const clap_window_t window = parent.AsClap();
    ASSERT_TRUE(gui->create(p, window.api, false));
    ASSERT_TRUE(gui->set_parent(p, &window));
    EXPECT_FALSE(gui->set_parent(p, &window)); // one window at a time
    EXPECT_TRUE(gui->show(p));
    EXPECT_TRUE(parent.HasChild());
#if !defined(_WIN32)
    EXPECT_EQ(host.fds.size(), 1u);
    ASSERT_EQ(host.timers.size(), 1u);
    EXPECT_EQ(host.timers.begin()->second, 40u); // 25 frames a second
#endif
    for (int turn = 0; turn < 5; ++turn)
        host.RunLoopOnce();

    ASSERT_TRUE(gui->set_scale(p, 1.5));
    ASSERT_EQ(host.resizeRequests.size(), 1u);
    EXPECT_EQ(host.resizeRequests[0], std::make_pair(554u, 150u));
    host.RunLoopOnce();

    gui->destroy(p);
    EXPECT_FALSE(parent.HasChild());
    EXPECT_TRUE(host.fds.empty());
    EXPECT_TRUE(host.timers.empty());
    EXPECT_EQ(host.Misbehaviours(), 0);
}

#if !defined(_WIN32)
TEST(ClapWindow, NoWindowWithoutTheHostsLoop)
{
    ParentWindow parent;
    ASSERT_NE(parent.display, nullptr) << "no X server";
    claphost::ClapHost::Offer offer;
    offer.fdAndTimer = false;
    auto plugin = MakeClapEffect(LoadClapModule(), 0, 44100.0, offer);
    ASSERT_TRUE(plugin);
    const auto* gui = plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    const clap_window_t window = parent.AsClap();
    ASSERT_TRUE(gui->create(plugin->Raw(), window.api, false));
    EXPECT_FALSE(gui->set_parent(plugin->Raw(), &window));
    EXPECT_FALSE(parent.HasChild());
    gui->destroy(plugin->Raw());
}
#endif

namespace
{
// The module's limiter with its editor open in parent (shown); null with a failure recorded.
std::unique_ptr<claphost::ClapPlugin> OpenEditor(const ParentWindow& parent,
                                                 claphost::ClapHost::Offer offer = {})
{
    auto plugin = MakeClapEffect(LoadClapModule(), 0, 44100.0, offer);
    if (!plugin)
        return plugin;
    const auto* gui = plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    const clap_window_t window = parent.AsClap();
    EXPECT_TRUE(gui->create(plugin->Raw(), window.api, false));
    EXPECT_TRUE(gui->set_parent(plugin->Raw(), &window));
    EXPECT_TRUE(gui->show(plugin->Raw()));
    return plugin;
}

// An open editor whose host answers an accepted request_resize with set_size.
class ClapWindowResize : public testing::Test
{
protected:
    void SetUp() override
    {
#if !defined(_WIN32)
        ASSERT_NE(parent.display, nullptr) << "no X server";
#endif
        plugin = OpenEditor(parent);
        ASSERT_TRUE(plugin);
        p = plugin->Raw();
        gui = plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
        plugin->Host().answerWithSetSize = true;
    }

    ParentWindow parent;
    std::unique_ptr<claphost::ClapPlugin> plugin;
    const clap_plugin_t* p = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
};
} // namespace

// The host's set_size answering the editor's own request for a new display scale leaves the
// scale in charge; the host's set_size after the user dragged its window edge is the user's
// size, kept in the state and over later scales. A host that refuses a scale's size keeps the
// editor as it was.
TEST_F(ClapWindowResize, AScaleChangeIsNotTheUsersSizeAndTheHostsDragIs)
{
    claphost::ClapHost& host = plugin->Host();
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(plugin->SaveState(plain));

    ASSERT_TRUE(gui->set_scale(p, 1.5));
    ASSERT_EQ(host.resizeRequests.size(), 1u);
    EXPECT_EQ(host.resizeRequests[0], std::make_pair(554u, 150u));
    EXPECT_EQ(parent.ChildSize(), std::make_pair(554, 150));
    std::vector<std::uint8_t> state;
    ASSERT_TRUE(plugin->SaveState(state));
    EXPECT_EQ(state, plain);

    std::uint32_t w = 600;
    std::uint32_t h = 150;
    ASSERT_TRUE(gui->adjust_size(p, &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(599u, 162u));
    ASSERT_TRUE(gui->set_size(p, w, h));
    EXPECT_EQ(parent.ChildSize(), std::make_pair(599, 162));
    ASSERT_TRUE(plugin->SaveState(state));
    EXPECT_GT(state.size(), plain.size());
    ASSERT_TRUE(gui->set_scale(p, 2.0));
    EXPECT_EQ(host.resizeRequests.size(), 1u); // nothing asked: the user's size stays
    EXPECT_EQ(parent.ChildSize(), std::make_pair(599, 162));
    gui->destroy(p);

    auto refused = OpenEditor(parent);
    ASSERT_TRUE(refused);
    refused->Host().acceptResize = false;
    const auto* refusedGui = refused->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    EXPECT_FALSE(refusedGui->set_scale(refused->Raw(), 2.0));
    EXPECT_EQ(refused->Host().resizeRequests.size(), 1u);
    EXPECT_EQ(parent.ChildSize(), std::make_pair(369, 100));
    std::uint32_t size[2] = {};
    ASSERT_TRUE(refusedGui->get_size(refused->Raw(), &size[0], &size[1]));
    EXPECT_EQ(size[0], 369u);
    refusedGui->destroy(refused->Raw());
    EXPECT_EQ(host.Misbehaviours() + refused->Host().Misbehaviours(), 0);
}

// The grip in the bottom-right corner dragged with real mouse input: the host is asked with
// request_resize and answers with set_size, the window takes the size and shows the editor drawn
// at it; the size stays over a closed and reopened editor. A host that refuses leaves the
// window as it is.
TEST_F(ClapWindowResize, DraggingTheGripAsksTheHost)
{
    claphost::ClapHost& host = plugin->Host();
#if !defined(_WIN32)
    parent.Pump(host);
    const std::vector<std::uint32_t> one = parent.Capture(369, 100);
#endif

    parent.Drag(363, 94, 584, 154, host); // the corner from 369 × 100 to 590 × 160
    ASSERT_FALSE(host.resizeRequests.empty());
    EXPECT_EQ(host.resizeRequests.back(), std::make_pair(590u, 160u));
    EXPECT_EQ(parent.ChildSize(), std::make_pair(590, 160));
#if !defined(_WIN32)
    ExpectReducesToOne(parent.Capture(590, 160), 590, 160, one);
#endif

    host.acceptResize = false;
    const std::size_t asked = host.resizeRequests.size();
    parent.Drag(584, 154, 700, 190, host);
    EXPECT_GT(host.resizeRequests.size(), asked);
    EXPECT_EQ(parent.ChildSize(), std::make_pair(590, 160));

    gui->destroy(p);
    const clap_window_t window = parent.AsClap();
    ASSERT_TRUE(gui->create(p, window.api, false));
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(std::make_pair(w, h), std::make_pair(590u, 160u));
    ASSERT_TRUE(gui->set_parent(p, &window));
    EXPECT_EQ(parent.ChildSize(), std::make_pair(590, 160));
    gui->destroy(p);
    EXPECT_EQ(host.Misbehaviours(), 0);
}
