// The editor's window through clap.gui, embedded in a window of the test's own (X11 under Xvfb,
// Win32 under Wine): on Linux it runs on the host's fd and timer support, registered while the
// window is open and gone after destroy; a new scale asks the host for the new size.
#include "clap/tests/ClapFixture.h"

#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include "editor/tests/X11TestDisplay.h"

#include <fontconfig/fontconfig.h>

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
