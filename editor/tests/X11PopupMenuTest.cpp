// The editor's own popup menus on X11: numbering, command ids, and choosing or dismissing a menu
// with synthesised input while PopupMenu waits for the answer. The limiter's editor runs in this
// process here, so its window class can be asked directly.
#include "editor/X11PopupMenu.h"

#include "editor/IGraphicsX11.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3host/HostPlugFrame.h"
#include "vst3host/HostRunLoop.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
// gtest comes before Xlib, whose macros (None, Bool) would rename parts of it.
// clang-format off
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include "editor/tests/X11TestDisplay.h"
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
// clang-format on

using namespace Steinberg;
using namespace std::chrono_literals;
using namespace vst3host;

namespace
{
// Three items, the second opening a submenu of two: ids 0 and 2 for the first and third items,
// 3 and 4 for the submenu's.
std::unique_ptr<IPopupMenu> NestedMenu(int numbering = IPopupMenu::kNumberNone)
{
    auto sub = std::make_unique<IPopupMenu>();
    sub->AddItem("Inner one");
    sub->AddItem("Inner two");
    auto menu = std::make_unique<IPopupMenu>(numbering);
    menu->AddItem("First");
    menu->AddItem("More", 0, std::move(sub));
    menu->AddItem("Third", IPopupMenuItem::kChecked);
    return menu;
}

// The limiter with its editor window open in a host window of the test's own.
class X11Popup : public testing::Test
{
protected:
    void SetUp() override
    {
        display = OpenTestDisplay();
        ASSERT_NE(display, nullptr) << "no X server (DISPLAY)";
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 400, 150, 0, 0, 0);
        XMapWindow(display, host);
        XSync(display, False);
        plug = new ZarvoLimiter;
        editor = dynamic_cast<IGraphicsX11*>(plug->Editor());
        ASSERT_NE(editor, nullptr);
        frame->SetRunLoop(loop.get());
        view = plug->createView("editor");
        view->setFrame(frame.get());
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(static_cast<std::uintptr_t>(host)),
                                 kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        loop->FireTimers();
    }
    void TearDown() override
    {
        if (view != nullptr)
        {
            view->removed();
            view->setFrame(nullptr);
            view->release();
        }
        if (plug != nullptr)
            plug->release();
        if (display != nullptr)
        {
            XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // Runs PopupMenu below the Attack knob's value text while `user` acts on another connection
    // once the menu's window is on the screen; the user gets the menu window's position and size.
    IPopupMenu* Show(IPopupMenu& menu,
                     const std::function<void(Display*, int, int, int, int)>& user)
    {
        std::atomic<bool> finished{false};
        std::thread person(
            [&]
            {
                Display* own = OpenTestDisplay();
                if (own == nullptr)
                    return;
                const XWindowAttributes found = WaitForMenu(own, finished, 200);
                if (found.width > 0)
                    user(own, found.x, found.y, found.width, found.height);
                XCloseDisplay(own);
            });
        IPopupMenu* chosen = editor->PopupMenu(menu, IRectangle(25, 70, 68, 90));
        finished = true;
        person.join();
        return chosen;
    }

    static void Key(Display* d, KeySym sym)
    {
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), True, 0);
        XTestFakeKeyEvent(d, XKeysymToKeycode(d, sym), False, 0);
        XSync(d, False);
        std::this_thread::sleep_for(30ms);
    }
    static void ClickAt(Display* d, int x, int y)
    {
        XTestFakeMotionEvent(d, DefaultScreen(d), x, y, 0);
        XTestFakeButtonEvent(d, Button1, True, 0);
        XTestFakeButtonEvent(d, Button1, False, 0);
        XSync(d, False);
    }

    Display* display = nullptr;
    Window host = 0;
    ZarvoLimiter* plug = nullptr;
    IGraphicsX11* editor = nullptr;
    IPlugView* view = nullptr;
    const InterfacePtr<HostRunLoop> loop = MakeHostObject<HostRunLoop>();
    const InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
};
} // namespace

TEST(X11PopupMenu, NumbersItemsAndMapsCommandIdsBackToTheirMenu)
{
    const struct
    {
        int numbering;
        const char* third;
    } styles[] = {{IPopupMenu::kNumberNone, "Third"},
                  {IPopupMenu::kNumberPlain, "3: Third"},
                  {IPopupMenu::kNumberTwo, "03: Third"},
                  {IPopupMenu::kNumberThree, "003: Third"}};
    for (const auto& s : styles)
        EXPECT_EQ(X11PopupMenu::ShownText(*NestedMenu(s.numbering), 2), s.third);

    const std::unique_ptr<IPopupMenu> menu = NestedMenu();
    IPopupMenu& sub = *menu->Item(1)->submenu;
    X11Window closed;
    ZarvoLimiter* plug = new ZarvoLimiter;
    X11PopupMenu popup(closed, *dynamic_cast<IGraphics*>(plug->Editor()), *menu);
    EXPECT_EQ(popup.FirstId(*menu), 0);
    EXPECT_EQ(popup.FirstId(sub), 3);
    int idx = -1;
    EXPECT_EQ(popup.MenuOfId(4, idx), &sub);
    EXPECT_EQ(idx, 1);
    EXPECT_EQ(popup.MenuOfId(2, idx), menu.get());
    EXPECT_EQ(idx, 2);
    EXPECT_EQ(popup.MenuOfId(5, idx), nullptr);
    // Without a window nothing is shown and nothing chosen.
    EXPECT_EQ(popup.Run(0, 0), nullptr);
    plug->release();
}

TEST_F(X11Popup, TheKeyboardChoosesInASubmenu)
{
    const std::unique_ptr<IPopupMenu> menu = NestedMenu();
    IPopupMenu* chosen = Show(*menu,
                              [](Display* d, int, int, int, int)
                              {
                                  for (KeySym k : {XK_Down, XK_Down, XK_Right, XK_Down, XK_Return})
                                      Key(d, k);
                              });
    ASSERT_EQ(chosen, menu->Item(1)->submenu.get());
    EXPECT_EQ(chosen->ChosenItemIdx(), 1);
    EXPECT_EQ(menu->ChosenItemIdx(), -1);
}

TEST_F(X11Popup, TheMouseChoosesEscapeAndAClickOutsideDismiss)
{
    std::unique_ptr<IPopupMenu> menu = NestedMenu();
    // The last row is the third item.
    IPopupMenu* chosen =
        Show(*menu, [](Display* d, int x, int y, int, int h) { ClickAt(d, x + 30, y + h - 6); });
    ASSERT_EQ(chosen, menu.get());
    EXPECT_EQ(chosen->ChosenItemIdx(), 2);

    menu = NestedMenu();
    EXPECT_EQ(Show(*menu, [](Display* d, int, int, int, int) { Key(d, XK_Escape); }), nullptr);
    EXPECT_EQ(Show(*menu, [](Display* d, int x, int y, int w, int) { ClickAt(d, x + w + 50, y); }),
              nullptr);
    EXPECT_EQ(menu->ChosenItemIdx(), -1);

    // The menu's windows are gone and the editor's window still works.
    loop->FireTimers();
    EXPECT_TRUE(editor->WindowIsOpen());
}

// While another client holds the pointer the menu could never see a click outside it: it isn't
// shown, so a click where its first row would lie, once the grab ends, chooses nothing.
TEST_F(X11Popup, AMenuIsNotShownWhileAnotherClientHoldsThePointer)
{
    ASSERT_EQ(XGrabPointer(display, host, False, ButtonPressMask, GrabModeAsync, GrabModeAsync, 0,
                           0, CurrentTime),
              GrabSuccess);
    XSync(display, False);
    std::thread person(
        [this]
        {
            std::this_thread::sleep_for(500ms);
            Display* own = OpenTestDisplay();
            XUngrabPointer(display, CurrentTime);
            XSync(display, False);
            if (own != nullptr)
            {
                ClickAt(own, 25 + 30, 90 + 8); // the first row, below the value text
                XCloseDisplay(own);
            }
        });
    const std::unique_ptr<IPopupMenu> menu = NestedMenu();
    EXPECT_EQ(editor->PopupMenu(*menu, IRectangle(25, 70, 68, 90)), nullptr);
    person.join();
    EXPECT_EQ(menu->ChosenItemIdx(), -1);
}

// Resizing removes every control: an open text entry goes with them (Enter afterwards commits
// nothing into a destroyed control) and the window takes the new size.
TEST_F(X11Popup, ResizeDropsAnOpenEntryAndResizesTheWindow)
{
    IControl* threshold = editor->GetControl(3);
    ASSERT_NE(threshold, nullptr);
    editor->OpenTextEntry(threshold, threshold->TextStyle(), IRectangle(163, 70, 206, 90), "0.0",
                          plug->Param(ZarvoLimiter::kThreshold));
    editor->Resize(400, 120);
    EXPECT_EQ(editor->ControlCount(), 0);

    XEvent enter{};
    enter.xkey.type = KeyPress;
    enter.xkey.display = display;
    enter.xkey.window =
        static_cast<Window>(reinterpret_cast<std::uintptr_t>(editor->WindowHandle()));
    enter.xkey.keycode = XKeysymToKeycode(display, XK_Return);
    enter.xkey.same_screen = True;
    XSendEvent(display, enter.xkey.window, False, KeyPressMask, &enter);
    XSync(display, False);
    loop->Run(100ms);
    loop->FireTimers();
    EXPECT_DOUBLE_EQ(plug->Param(ZarvoLimiter::kThreshold)->Value(), 0.0);

    XWindowAttributes shown{};
    ASSERT_NE(XGetWindowAttributes(display, enter.xkey.window, &shown), 0);
    EXPECT_EQ(shown.width, 400);
    EXPECT_EQ(shown.height, 120);
}
