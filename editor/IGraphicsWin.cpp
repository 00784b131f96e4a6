// The editor window: its class, creation and destruction, messages, timer, paint and resize.
#include "editor/IGraphicsWin.h"

#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"

#include <algorithm>
#include <string>

// Last: the system headers define macros (DrawText among them) that would rename the kit's
// operations in the headers above.
// clang-format off
#include "editor/IGraphicsWinSystem.h"
// clang-format on

namespace
{
const char kWindowClass[] = "IPlugWndClass";

// Sent to child windows once their parent has moved to a monitor of another DPI (Windows 10
// 1703 and later; older headers lack the name).
constexpr UINT kDpiChangedAfterParent = 0x02E3;

// A window's DPI (96 is 100 %) where the system can tell, 0 elsewhere: GetDpiForWindow exists
// from Windows 10 1607 on, so it is looked up at run time. For a window of a process that is not
// DPI aware the system answers 96 and stretches the window itself.
UINT DpiOf(HWND w)
{
    using GetDpiForWindowProc = UINT(WINAPI*)(HWND);
    static const auto getDpi = reinterpret_cast<GetDpiForWindowProc>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetDpiForWindow")));
    return getDpi != nullptr && w != nullptr ? getDpi(w) : 0;
}

// Editor windows of this module in the process; the class is registered while it is above 0.
// Changed only on user-interface threads, as the windows are.
int openWindows = 0;

IMouseModifiers MouseModifiers(WPARAM wParam)
{
    IMouseModifiers mods;
    mods.left = (wParam & MK_LBUTTON) != 0;
    mods.right = (wParam & MK_RBUTTON) != 0;
    mods.shift = (wParam & MK_SHIFT) != 0;
    mods.control = (wParam & MK_CONTROL) != 0;
    // Mouse messages carry no MK_ bit for Alt, so its state comes from the keyboard; a negative
    // result means the key is down.
    mods.alt = GetKeyState(VK_MENU) < 0;
    return mods;
}

// The editor's key code for a virtual key, −1 for a key the editor passes on.
int KeyCode(WPARAM key)
{
    switch (key)
    {
    case VK_SPACE:
        return kKeySpace;
    case VK_UP:
        return kKeyUp;
    case VK_DOWN:
        return kKeyDown;
    case VK_LEFT:
        return kKeyLeft;
    case VK_RIGHT:
        return kKeyRight;
    default:
        break;
    }
    // The virtual-key codes of digits and letters are their ASCII codes in upper case, so the key
    // C (67) gives kKeyA + 2 and the key 7 gives kKeyDigit0 + 7.
    const int k = static_cast<int>(key);
    if (k >= '0' && k <= '9')
        return kKeyDigit0 + (k - '0');
    if (k >= 'A' && k <= 'Z')
        return kKeyA + (k - 'A');
    if (k >= 'a' && k <= 'z')
        return kKeyA + (k - 'a');
    return -1;
}

// What MainWindow hands to FindMainWindow through the enumeration's LPARAM. className is borrowed
// and must outlive the enumeration; found stays null when no window matches.
struct MainWindowSearch
{
    const char* className;
    HWND found;
};

// Called by EnumWindows for one top-level window after another: TRUE goes on to the next, FALSE
// stops at the first match. The process test comes first because another program, or a second
// instance of the host, can have a window of the same class.
BOOL CALLBACK FindMainWindow(HWND candidate, LPARAM data)
{
    auto* search = reinterpret_cast<MainWindowSearch*>(data);
    DWORD process = 0;
    GetWindowThreadProcessId(candidate, &process);
    if (process != GetCurrentProcessId())
        return TRUE;
    // Read as the remembered name was, so that a name cut at 127 characters still compares.
    char name[128] = {};
    if (GetClassNameA(candidate, name, sizeof name) <= 0)
        return TRUE;
    name[sizeof name - 1] = '\0';
    if (std::strcmp(name, search->className) != 0)
        return TRUE;
    search->found = candidate;
    return FALSE;
}

// Tells Resize whether to climb from w to its parent. An MDI child has WS_CHILD as well but is a
// framed document window of its own, so the climb ends there.
bool IsPlainChild(HWND w)
{
    const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(w, GWL_EXSTYLE);
    return (style & WS_CHILD) != 0 && (exStyle & WS_EX_MDICHILD) == 0;
}

// Adds the change to the outer size, so borders and whatever else surrounds the editor keep their
// extent: a frame 420 wide with dw = 100 becomes 520. Position, stacking order and activation stay
// as they are.
void GrowWindow(HWND w, const RECT& outer, int dw, int dh)
{
    SetWindowPos(w, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}
} // namespace

// Finds the editor for a message. WM_CREATE stores the pointer that OpenWindow gave to
// CreateWindowExA in the user data, and later messages read it back. The comparison with g->window
// sends two kinds of message to the default procedure: those sent while CreateWindowExA is still
// running, before OpenWindow has stored the handle, and those that arrive once CloseWindow has
// cleared it.
LRESULT CALLBACK IGraphicsWinProcs::WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
    {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* g = static_cast<IGraphicsWin*>(create->lpCreateParams);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(g));
        if (g != nullptr)
            SetTimer(hwnd, IGraphicsWin::kTimerId, static_cast<UINT>(g->TimerIntervalMs()),
                     nullptr);
        SetFocus(hwnd);
        return 0;
    }
    auto* g = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (g == nullptr || hwnd != g->window)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    if (msg == WM_NCDESTROY)
    {
        // Destroyed from outside (with the host's window) rather than by CloseWindow, which
        // forgets the window first: forget it here so that nothing reaches the editor later.
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        KillTimer(hwnd, IGraphicsWin::kTimerId);
        g->ReleaseWindowParts();
        g->window = nullptr;
        // OpenWindow counted this window, and CloseWindow will find no window to count down, so it
        // happens here. The class stays registered because the window still exists at this point.
        --openWindows;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    // While the state is kEntryFocused the editor handles nothing itself: even timer ticks go to
    // the default procedure, so no redraw runs. A left or right click changes the state to cancel,
    // which lets the next tick through to TimerStep, where the box is closed.
    if (g->entryWindow != nullptr && g->entryState == IGraphicsWin::kEntryFocused)
    {
        if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN)
        {
            g->entryState = IGraphicsWin::kEntryCancel;
            return 0;
        }
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    return Message(*g, hwnd, msg, wParam, lParam);
}

LRESULT IGraphicsWinProcs::Message(IGraphicsWin& g, HWND hwnd, UINT msg, WPARAM wParam,
                                   LPARAM lParam)
{
    // Mouse positions in the layout's pixels; the wheel's come in screen pixels.
    const int rawX = GET_X_LPARAM(lParam);
    const int rawY = GET_Y_LPARAM(lParam);
    const int x = g.ToLogical(rawX);
    const int y = g.ToLogical(rawY);
    // The moves and button messages (not the wheel's) carry client pixels.
    if (msg >= WM_MOUSEMOVE && msg <= WM_MBUTTONDBLCLK)
        g.NotePointer(rawX, rawY);
    switch (msg)
    {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
    {
        RECT r;
        if (GetUpdateRect(hwnd, &r, FALSE))
            g.DrawArea(g.ToLogical(IRectangle(r.left, r.top, r.right, r.bottom)));
        // DrawArea copies (and so ends the paint request) only when there are controls.
        ValidateRect(hwnd, nullptr);
        return 0;
    }
    case WM_CLOSE:
        g.CloseWindow();
        return 0;
    case WM_KEYDOWN:
    {
        const int code = KeyCode(wParam);
        bool handled = false;
        if (code >= 0)
        {
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            handled = g.KeyDown(g.ToLogical(p.x), g.ToLogical(p.y), code);
        }
        if (handled)
            return 0;
        const HWND root = GetAncestor(hwnd, GA_ROOT);
        if (root != nullptr && root != hwnd)
            SendMessageA(root, WM_KEYDOWN, wParam, lParam);
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
    case WM_TIMER:
        if (wParam == IGraphicsWin::kTimerId)
            g.TimerStep();
        return 0;
    case WM_CTLCOLOREDIT:
    {
        if (g.entryControl == nullptr)
            return 0;
        const ITextStyle& style = g.entryControl->TextStyle();
        const auto dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, ColourRef(style.entryBackground));
        SetTextColor(dc, ColourRef(style.entryText));
        SetBkMode(dc, OPAQUE);
        SetDCBrushColor(dc, ColourRef(style.entryBackground));
        return reinterpret_cast<LRESULT>(GetStockObject(DC_BRUSH));
    }
    case WM_MOUSEMOVE:
        MouseMove(g, hwnd, wParam, x, y);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (g.tooltipShown)
            g.ShowTooltip(false);
        if (g.entryWindow != nullptr)
        {
            g.CloseTextEntry(false);
            InvalidateRect(hwnd, nullptr, FALSE);
            UpdateWindow(hwnd);
        }
        SetFocus(hwnd);
        SetCapture(hwnd);
        g.MouseDown(x, y, MouseModifiers(wParam));
        return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
        ReleaseCapture();
        g.MouseUp(x, y, MouseModifiers(wParam));
        return 0;
    case WM_LBUTTONDBLCLK:
        if (g.MouseDoubleClick(x, y, MouseModifiers(wParam)))
            SetCapture(hwnd);
        return 0;
    case WM_MOUSEWHEEL:
    {
        if (g.entryWindow != nullptr)
        {
            g.entryState = IGraphicsWin::kEntryCancel;
            return 0;
        }
        // Whole notches of 120, truncated toward zero; the position comes in screen pixels.
        const int delta = GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA;
        RECT r;
        GetWindowRect(hwnd, &r);
        g.MouseWheel(g.ToLogical(rawX - r.left), g.ToLogical(rawY - r.top),
                     MouseModifiers(GET_KEYSTATE_WPARAM(wParam)), delta);
        return 0;
    }
    case WM_MOUSEHOVER:
    {
        const IControl* control = g.GetControl(g.tooltipIdx);
        if (control != nullptr && control->Tooltip() != nullptr)
            g.ShowTooltip(true);
        return 0;
    }
    case WM_MOUSELEAVE:
        if (g.tooltipShown)
            g.ShowTooltip(false);
        g.MouseOut();
        return 0;
    case kDpiChangedAfterParent:
        // The host's window went to a monitor of another scale: follow it unless the host set
        // the scale itself, and ask the host for the new size.
        if (g.FollowWindowDpi(hwnd))
            g.Plugin().EditorSizeChanged(g.WindowWidth(), g.WindowHeight());
        return 0;
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Splits a move into a drag or a mouse-over. With the left or right button held it becomes
// MouseDrag if this window has the capture and no box is open; otherwise it is dropped, so no
// mouse-over is reported while one of them is down. Without them it updates the control under the
// pointer and restarts the tooltip's waiting time when that control changes.
void IGraphicsWinProcs::MouseMove(IGraphicsWin& g, HWND hwnd, WPARAM wParam, int x, int y)
{
    const IMouseModifiers mods = MouseModifiers(wParam);
    if ((wParam & (MK_LBUTTON | MK_RBUTTON)) != 0)
    {
        if (GetCapture() == hwnd && g.entryWindow == nullptr)
            g.MouseDrag(x, y, mods);
        return;
    }
    TRACKMOUSEEVENT track{};
    track.cbSize = sizeof track;
    track.hwndTrack = hwnd;
    track.dwHoverTime = HOVER_DEFAULT;
    // A tracking request ends once its message has been delivered, so it is made again on each
    // such move.
    if (g.MouseOver(x, y, mods))
    {
        track.dwFlags = TME_LEAVE;
        TrackMouseEvent(&track);
    }
    // Going from control 2 to control 5 hides the tooltip of 2 and starts the hover wait for 5;
    // going to −1 hides it and waits for nothing. Moves within one control change nothing here.
    if (g.ShowsTooltips() && g.MouseOverIndex() != g.tooltipIdx)
    {
        if (g.tooltipShown)
            g.ShowTooltip(false);
        g.tooltipIdx = g.MouseOverIndex();
        if (g.tooltipIdx >= 0)
        {
            track.dwFlags = TME_HOVER;
            TrackMouseEvent(&track);
        }
    }
}

IGraphicsWin::IGraphicsWin(IPlugBase& plug, int editorWidth, int editorHeight, int rate)
    : IGraphics(plug, editorWidth, editorHeight, rate)
{
}

// The window goes while this object is still whole and the base class still holds the controls, so
// the entry box and the tooltip can be taken down in the usual way.
IGraphicsWin::~IGraphicsWin()
{
    CloseWindow();
}

bool IGraphicsWin::CopyToScreen(const IRectangle& area)
{
    if (window == nullptr)
        return true; // nothing to copy to
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(window, &paint);
    LICE_IBitmap* drawn = Surface();
    const auto source = drawn != nullptr ? static_cast<HDC>(drawn->DC()) : nullptr;
    if (dc != nullptr && source != nullptr)
        BitBlt(dc, area.left, area.top, area.Width(), area.Height(), source, area.left, area.top,
               SRCCOPY);
    if (dc != nullptr)
        FillBeyondEditor(dc);
    EndPaint(window, &paint);
    return true;
}

void IGraphicsWin::Resize(int newWidth, int newHeight)
{
    if (newWidth == Width() && newHeight == Height())
        return;
    const int dw = ToPhysical(newWidth) - WindowWidth();
    const int dh = ToPhysical(newHeight) - WindowHeight();
    // The controls are about to go: an open box would commit into a destroyed control.
    CloseTextEntry(false);
    if (tooltipShown)
        ShowTooltip(false);
    tooltipIdx = -1;
    IGraphics::Resize(newWidth, newHeight);
    if (window == nullptr)
        return;
    RECT outer;
    GetWindowRect(window, &outer);
    HWND parent = nullptr;
    HWND grandparent = nullptr;
    RECT parentOuter{};
    RECT grandparentOuter{};
    if (IsPlainChild(window))
    {
        parent = GetParent(window);
        if (parent != nullptr)
        {
            GetWindowRect(parent, &parentOuter);
            if (IsPlainChild(parent))
            {
                grandparent = GetParent(parent);
                if (grandparent != nullptr)
                    GetWindowRect(grandparent, &grandparentOuter);
            }
        }
    }
    GrowWindow(window, outer, dw, dh);
    const int api = Plugin().GetApiKind();
    if (api != 1 && api != 3)
    {
        if (parent != nullptr)
            GrowWindow(parent, parentOuter, dw, dh);
        if (grandparent != nullptr)
            GrowWindow(grandparent, grandparentOuter, dw, dh);
    }
    InvalidateRect(window, nullptr, FALSE);
}

void IGraphicsWin::TimerStep()
{
    TimerTick(TickClock());
    if (entryWindow != nullptr && entryState != kEntryIdle)
    {
        TextEntryStep();
        return;
    }
    IRectangle area;
    if (!CollectDirtyArea(area))
        return;
    const IRectangle p = ToPhysical(area);
    const RECT dirty{p.left, p.top, p.right, p.bottom};
    InvalidateRect(window, &dirty, FALSE);
    if (entryWindow != nullptr && entryControl != nullptr)
    {
        // The box lies over its control: leave that area to the box.
        const IRectangle c = ToPhysical(entryControl->DrawArea());
        const RECT covered{c.left, c.top, c.right, c.bottom};
        ValidateRect(window, &covered);
        UpdateWindow(window);
        entryState = kEntryRedrawn;
    }
    else
    {
        UpdateWindow(window);
    }
}

// Shows or hides the tip by changing the text of the one tool that OpenWindow registered: a
// control's text shows it, a null text hides it. If the control has no text, the call returns
// early and tooltipShown keeps its value.
void IGraphicsWin::ShowTooltip(bool show)
{
    if (tooltipWindow == nullptr)
        return;
    const char* text = nullptr;
    if (show)
    {
        const IControl* control = GetControl(tooltipIdx);
        text = control != nullptr ? control->Tooltip() : nullptr;
        if (text == nullptr)
            return;
    }
    TOOLINFOA tool{};
    // Older common controls refuse a structure size they do not know, so the shorter one is given.
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    // hwnd and uId together identify the tool and must equal those OpenWindow registered, or the
    // update finds nothing to change.
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = const_cast<char*>(text);
    SendMessageA(tooltipWindow, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    tooltipShown = show;
}

void* IGraphicsWin::OpenWindow(void* parentHandle)
{
    const auto parent = static_cast<HWND>(parentHandle);
    int x = 0;
    int y = 0;
    if (window != nullptr)
    {
        RECT parentRect{};
        RECT windowRect{};
        GetWindowRect(parent, &parentRect);
        GetWindowRect(window, &windowRect);
        CloseWindow();
        x = windowRect.left - parentRect.left;
        y = windowRect.top - parentRect.top;
    }
    // A host that sets no scale gets the scale of the monitor its window is on, and is asked for
    // the size that needs once the window is there.
    const bool rescaled = FollowWindowDpi(parent);
    const int w = WindowWidth();
    const int h = WindowHeight();
    parentWindow = parent;
    const HINSTANCE instance = Instance(ModuleInstance());
    if (++openWindows == 1)
    {
        WNDCLASSA windowClass{};
        windowClass.style = CS_DBLCLKS;
        windowClass.lpfnWndProc = &IGraphicsWinProcs::WindowProc;
        windowClass.hInstance = instance;
        windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kWindowClass;
        RegisterClassA(&windowClass);
    }
    const HWND made = CreateWindowExA(0, kWindowClass, "ZarvoLimiter", WS_CHILD | WS_VISIBLE, x, y,
                                      w, h, parent, nullptr, instance, this);
    if (made == nullptr)
    {
        if (--openWindows == 0)
            UnregisterClassA(kWindowClass, instance);
        return nullptr;
    }
    window = made;
    MarkAllDirty();
    if (rescaled)
        Plugin().EditorSizeChanged(w, h);

    if (ShowsTooltips())
    {
        INITCOMMONCONTROLSEX common{};
        common.dwSize = sizeof common;
        common.dwICC = ICC_TAB_CLASSES;
        if (InitCommonControlsEx(&common))
            tooltipWindow = CreateWindowExA(
                0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window, nullptr, instance, nullptr);
        if (tooltipWindow == nullptr)
        {
            SetShowsTooltips(false);
        }
        else
        {
            SetWindowPos(tooltipWindow, HWND_TOPMOST, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            TOOLINFOA tool{};
            tool.cbSize = TTTOOLINFOA_V2_SIZE;
            tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
            tool.hwnd = window;
            tool.uId = reinterpret_cast<UINT_PTR>(window);
            SendMessageA(tooltipWindow, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
        }
    }
    return window;
}

void IGraphicsWin::CloseWindow()
{
    if (window == nullptr)
    {
        // A window destroyed with the host's window could not take the class along (it still
        // existed then); the class goes now, so it never outlives the module.
        if (openWindows == 0)
            UnregisterClassA(kWindowClass, Instance(ModuleInstance()));
        return;
    }
    ReleaseWindowParts();
    const HWND closing = window;
    window = nullptr;
    // Nothing of the window's own destruction, and no timer tick still queued, reaches the
    // editor.
    KillTimer(closing, kTimerId);
    SetWindowLongPtrA(closing, GWLP_USERDATA, 0);
    DestroyWindow(closing);
    // With the user data cleared, WindowProc did not see this window's WM_NCDESTROY as the
    // editor's, so the count goes down here, once per window.
    if (--openWindows == 0)
        UnregisterClassA(kWindowClass, Instance(ModuleInstance()));
}

void IGraphicsWin::ReleaseWindowParts()
{
    // The box is a child of the window and would go with it, leaving its font behind.
    CloseTextEntry(false);
    // The tooltip window is owned by the top-level window, which may outlive this one (a host
    // destroying only its frame for the plug-in).
    if (tooltipWindow != nullptr && IsWindow(tooltipWindow))
        DestroyWindow(tooltipWindow);
    tooltipWindow = nullptr;
    tooltipShown = false;
    tooltipIdx = -1;
    ShowPointer();
    ReleaseScaledPictures();
}

void IGraphicsWin::FillBeyondEditor(HDC__* dc)
{
    // A host may make the window larger than the editor (to fit its own toolbar): what lies
    // beyond gets the panel's dark edge colour rather than whatever was on the screen.
    RECT client{};
    GetClientRect(window, &client);
    const int w = WindowWidth();
    const int h = WindowHeight();
    if (client.right <= w && client.bottom <= h)
        return;
    const HBRUSH brush = CreateSolidBrush(RGB(0x32, 0x33, 0x36));
    const RECT right{w, 0, client.right, client.bottom};
    const RECT below{0, h, w, client.bottom};
    if (right.left < right.right)
        FillRect(dc, &right, brush);
    if (below.top < below.bottom)
        FillRect(dc, &below, brush);
    DeleteObject(brush);
}

bool IGraphicsWin::FollowWindowDpi(HWND w)
{
    if (HostSetScale())
        return false;
    const UINT dpi = DpiOf(w);
    if (dpi == 0)
        return false;
    const double factor = std::clamp(dpi / 96.0, 1.0, 4.0);
    return ApplyScaleFactor(factor, false);
}

void IGraphicsWin::ScaleChanged()
{
    CloseTextEntry(false);
    if (window == nullptr)
        return;
    SetWindowPos(window, nullptr, 0, 0, WindowWidth(), WindowHeight(),
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    InvalidateRect(window, nullptr, FALSE);
}

void* IGraphicsWin::WindowHandle()
{
    return window;
}

// ShowCursor keeps a counter rather than a switch, so each hiding call needs one showing call. The
// pointerHidden test in both methods keeps them paired when either is called twice.
void IGraphicsWin::HidePointer()
{
    if (pointerHidden)
        return;
    POINT p{};
    GetCursorPos(&p);
    savedPointerX = p.x;
    savedPointerY = p.y;
    ShowCursor(FALSE);
    pointerHidden = true;
}

void IGraphicsWin::ShowPointer()
{
    if (!pointerHidden)
        return;
    // Moved back before it is shown, so the pointer reappears where it was hidden and not where
    // the drag ended.
    SetCursorPos(savedPointerX, savedPointerY);
    ShowCursor(TRUE);
    pointerHidden = false;
}

// Finds the host's main window in three steps: the remembered handle while it still exists, then
// the topmost window above the parent, and last, when the parent is gone, a window of this process
// with the remembered class name. Null when all three fail.
HWND IGraphicsWin::MainWindow()
{
    if (mainWindow != nullptr && IsWindow(mainWindow))
        return mainWindow;
    mainWindow = nullptr;
    if (parentWindow != nullptr && IsWindow(parentWindow))
    {
        HWND top = parentWindow;
        // For a popup window GetParent gives the owner, so the climb passes through owned frames
        // as well.
        while (const HWND up = GetParent(top))
            top = up;
        char name[128] = {};
        if (GetClassNameA(top, name, sizeof name) <= 0)
            name[0] = '\0';
        name[sizeof name - 1] = '\0';
        mainWindow = top;
        // Kept as a copy for the search below, which needs it once both handles have become
        // invalid.
        mainWindowClass = name;
        return mainWindow;
    }
    if (!mainWindowClass.empty())
    {
        MainWindowSearch search{mainWindowClass.c_str(), nullptr};
        EnumWindows(&FindMainWindow, reinterpret_cast<LPARAM>(&search));
        mainWindow = search.found;
    }
    return mainWindow;
}
