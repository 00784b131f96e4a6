/*
 * Plays the host for the window tests with real Win32 calls. A test creates a host window and an
 * editor session, attaches the session's view to the window's handle, then sends input straight to
 * the editor window that is found inside. Key presses that reach the host window are routed
 * through its user data back to the C++ object. Sent messages are handled before the call returns,
 * while paints and posted messages wait until the queue is pumped, so construction and teardown
 * both end with a pump. The remaining functions read pixels and count windows, GDI objects and
 * registered classes, so tests can compare before and after.
 */
#include "editor/tests/WindowTestHost.h"

#include "module/tests/ModuleFixture.h"
#include "tools/common/GdiObjects.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <windowsx.h>

using namespace Steinberg;

namespace
{
const char kHostClass[] = "ZarvoTestHostWindow";
} // namespace

TestHostWindow::TestHostWindow(int width, int height)
{
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = &Proc;
    hostClass.hInstance = instance;
    hostClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass); // fails harmlessly once registered
    // Passing this as the creation parameter lets Proc find the object from WM_CREATE on.
    window = CreateWindowExA(0, kHostClass, "test host", WS_POPUP, 40, 40, width, height, nullptr,
                             nullptr, instance, this);
    EXPECT_NE(window, nullptr);
    // Shown without activation: Wine then leaves the window to no window manager, and destroying
    // it does not wait two seconds for one that isn't there.
    ShowWindow(window, SW_SHOWNOACTIVATE);
    PumpMessages();
}

// The window's user data points at this object, so the window has to go first.
TestHostWindow::~TestHostWindow()
{
    Destroy();
}

HWND TestHostWindow::Editor() const
{
    return window != nullptr ? FindWindowExA(window, nullptr, "IPlugWndClass", nullptr) : nullptr;
}

void TestHostWindow::Destroy()
{
    if (window != nullptr)
        DestroyWindow(window);
    // Clearing the handle makes a second call, such as the destructor's after a test's own, skip
    // DestroyWindow.
    window = nullptr;
    PumpMessages();
}

LRESULT CALLBACK TestHostWindow::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
        return 0;
    }
    // Still null for messages that arrive before WM_CREATE, hence the check below.
    auto* host = reinterpret_cast<TestHostWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (host != nullptr && msg == WM_KEYDOWN)
    {
        host->keys.push_back(wParam);
        return 0;
    }
    if (msg == WM_NCDESTROY)
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

EditorSession::EditorSession(std::shared_ptr<vst3host::Vst3Module> module)
    : plugin(MakeEffect(module)), frame(vst3host::MakeHostObject<vst3host::HostPlugFrame>())
{
    frame->AnswerWithOnSize(true);
    if (plugin)
        view = plugin->Controller()->createView("editor");
    if (view != nullptr)
        view->setFrame(frame.get());
}

// The view is closed, loses its frame and is released here, before the members holding the effect
// and the frame are destroyed.
EditorSession::~EditorSession()
{
    Remove();
    if (view != nullptr)
    {
        view->setFrame(nullptr);
        view->release();
    }
    PumpMessages();
}

tresult EditorSession::SetScale(float factor)
{
    void* found = nullptr;
    if (view == nullptr ||
        view->queryInterface(IPlugViewContentScaleSupport::iid, &found) != kResultOk)
        return kNoInterface;
    auto* scaling = static_cast<IPlugViewContentScaleSupport*>(found);
    const tresult result = scaling->setContentScaleFactor(factor);
    // Balances the reference that queryInterface added.
    scaling->release();
    return result;
}

HWND EditorSession::Attach(const TestHostWindow& host)
{
    if (view == nullptr)
        return nullptr;
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultTrue);
    EXPECT_EQ(view->attached(host.Handle(), kPlatformTypeHWND), kResultOk);
    attached = true;
    return host.Editor();
}

// The attached flag lets a test close the view itself and the destructor call this again without a
// second removed().
void EditorSession::Remove()
{
    if (view != nullptr && attached)
    {
        EXPECT_EQ(view->removed(), kResultOk);
    }
    attached = false;
}

std::shared_ptr<vst3host::Vst3Module> LoadEditorModule()
{
    return LoadModule();
}

void PumpMessages()
{
    MSG msg;
    // PeekMessageA returns at once when nothing waits, so the loop ends instead of blocking.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LRESULT SendMouse(HWND window, UINT msg, WPARAM keys, int x, int y)
{
    return SendMessageA(window, msg, keys, MAKELPARAM(x, y));
}

LRESULT SendWheel(HWND window, int notches, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    // The delta travels as a signed 16-bit value: one notch down is -120, stored as 0xFF88 in the
    // high word.
    const auto delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
    return SendMessageA(window, WM_MOUSEWHEEL, MAKEWPARAM(0, delta), MAKELPARAM(p.x, p.y));
}

std::vector<std::uint32_t> CapturePixels(HWND window, int width, int height)
{
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height));
    const HDC windowDc = GetDC(window);
    const HDC memory = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // top-down
    info.bmiHeader.biPlanes = 1;
    // At 32 bits a row needs no padding, so pixel (x, y) is at y * width + x in the copy loop.
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP dib = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(memory, dib);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    // GDI may batch drawing calls; the flush finishes the BitBlt before the bits are read
    // directly.
    GdiFlush();
    const auto* source = static_cast<const std::uint32_t*>(bits);
    // The top byte carries no colour, so it is masked off to keep comparisons exact.
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = source[i] & 0xFFFFFFu;
    // A bitmap can't be deleted properly while selected into a device context.
    SelectObject(memory, old);
    DeleteObject(dib);
    DeleteDC(memory);
    ReleaseDC(window, windowDc);
    return pixels;
}

namespace
{
BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountTopLevel(HWND window, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    // EnumChildWindows also visits grandchildren, such as an entry box inside the editor, so
    // CountChild needn't recurse.
    EnumChildWindows(window, &CountChild, count);
    return TRUE;
}
} // namespace

int ThreadWindowCount()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountTopLevel, reinterpret_cast<LPARAM>(&count));
    return count;
}

int GdiObjectCount()
{
    return CountGdiObjects().total;
}

bool ClassRegistered(HINSTANCE instance, const char* name)
{
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    return GetClassInfoExA(instance, name, &info) != 0;
}
