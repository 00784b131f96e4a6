#include "editor/IGraphicsWin.h"

#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"
#include "framework/IPlugParameter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// After every header of ours: the system header defines macros (DrawText among them) that would
// otherwise rename the kit's operations in the declarations above. <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>
// clang-format on

namespace
{
const char kWindowClass[] = "IPlugWndClass";

// Editor windows of this module in the process; the class is registered while it is above 0.
// Changed only on user-interface threads, as the windows are.
int openWindows = 0;

HINSTANCE Instance(void* module)
{
    return static_cast<HINSTANCE>(module);
}

IMouseModifiers MouseModifiers(WPARAM wParam)
{
    IMouseModifiers mods;
    mods.left = (wParam & MK_LBUTTON) != 0;
    mods.right = (wParam & MK_RBUTTON) != 0;
    mods.shift = (wParam & MK_SHIFT) != 0;
    mods.control = (wParam & MK_CONTROL) != 0;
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
    const int k = static_cast<int>(key);
    if (k >= '0' && k <= '9')
        return kKeyDigit0 + (k - '0');
    if (k >= 'A' && k <= 'Z')
        return kKeyA + (k - 'A');
    if (k >= 'a' && k <= 'z')
        return kKeyA + (k - 'a');
    return -1;
}

COLORREF ColourRef(const IColorArgb& c)
{
    return RGB(c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
}

// Whether the text-entry box takes character c for a parameter of kind.
bool CharacterAllowed(ParamKind kind, WPARAM c)
{
    if (c == VK_BACK || kind == kParamNone)
        return true;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-')
        return true;
    return c == '.' && kind == kParamContinuous;
}

// Copies text into the fixed buffer only when all of it fits with its terminator; otherwise the
// buffer becomes empty (a cut path or name would name another file). False when it did not fit.
template <std::size_t N> bool CopyWhole(char (&buffer)[N], const std::string& text)
{
    buffer[0] = '\0';
    if (text.size() >= N)
        return false;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

// The directory part (up to and including the last '\') of a module's file name, or empty
// when the call fails, the name is empty or cut off at 256 bytes, or has no '\' before its end.
void DirectoryOf(HMODULE module, std::string& out)
{
    out.clear();
    char path[256];
    const DWORD length = GetModuleFileNameA(module, path, sizeof path);
    if (length == 0 || length >= sizeof path)
        return;
    path[length] = '\0';
    const char* slash = std::strrchr(path, '\\');
    if (slash == nullptr || slash[1] == '\0')
        return;
    out.assign(path, static_cast<std::size_t>(slash - path + 1));
}

UINT_PTR CALLBACK ColourDialogHook(HWND dialog, UINT msg, WPARAM, LPARAM lParam)
{
    if (msg == WM_INITDIALOG && lParam != 0)
    {
        const auto* choose = reinterpret_cast<const CHOOSECOLORA*>(lParam);
        const auto* prompt = reinterpret_cast<const char*>(choose->lCustData);
        if (prompt != nullptr && prompt[0] != '\0')
            SetWindowTextA(dialog, prompt);
    }
    return 0;
}

struct MainWindowSearch
{
    const char* className;
    HWND found;
};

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

bool IsPlainChild(HWND w)
{
    const LONG_PTR style = GetWindowLongPtrA(w, GWL_STYLE);
    const LONG_PTR exStyle = GetWindowLongPtrA(w, GWL_EXSTYLE);
    return (style & WS_CHILD) != 0 && (exStyle & WS_EX_MDICHILD) == 0;
}

void GrowWindow(HWND w, const RECT& outer, int dw, int dh)
{
    SetWindowPos(w, nullptr, 0, 0, outer.right - outer.left + dw, outer.bottom - outer.top + dh,
                 SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
}
} // namespace

// The window procedures of the editor window and of its text-entry box.
struct IGraphicsWinProcs
{
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK TextEntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT Message(IGraphicsWin& g, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void MouseMove(IGraphicsWin& g, HWND hwnd, WPARAM wParam, int x, int y);
};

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
        --openWindows;
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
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
    const int x = GET_X_LPARAM(lParam);
    const int y = GET_Y_LPARAM(lParam);
    switch (msg)
    {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        return 0;
    case WM_PAINT:
    {
        RECT r;
        if (GetUpdateRect(hwnd, &r, FALSE))
            g.DrawArea(IRectangle(r.left, r.top, r.right, r.bottom));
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
            handled = g.KeyDown(p.x, p.y, code);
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
        g.MouseWheel(x - r.left, y - r.top, MouseModifiers(GET_KEYSTATE_WPARAM(wParam)), delta);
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
    default:
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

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
    if (g.MouseOver(x, y, mods))
    {
        track.dwFlags = TME_LEAVE;
        TrackMouseEvent(&track);
    }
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

LRESULT CALLBACK IGraphicsWinProcs::TextEntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto* g = reinterpret_cast<IGraphicsWin*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (g == nullptr || g->entryWindow != hwnd)
        return DefWindowProcA(hwnd, msg, wParam, lParam);
    const auto previous = reinterpret_cast<WNDPROC>(g->entryPreviousProc);
    if (g->tooltipShown)
        g->ShowTooltip(false);
    switch (msg)
    {
    case WM_SETFOCUS:
        g->entryState = IGraphicsWin::kEntryFocused;
        break;
    case WM_KILLFOCUS:
        g->entryState = IGraphicsWin::kEntryCancel;
        break;
    case WM_KEYDOWN:
        if (wParam == VK_RETURN)
        {
            g->entryState = IGraphicsWin::kEntryCommit;
            return 0;
        }
        break;
    case WM_COMMAND:
        if (HIWORD(wParam) == 1)
        {
            g->entryState = IGraphicsWin::kEntryCommit;
            return 0;
        }
        break;
    case WM_GETDLGCODE:
        if (g->entryParam == nullptr)
        {
            LRESULT code = CallWindowProcA(previous, hwnd, msg, wParam, lParam);
            const auto* message = reinterpret_cast<const MSG*>(lParam);
            if (message != nullptr && message->message == WM_KEYDOWN && wParam == VK_RETURN)
                code |= DLGC_WANTALLKEYS;
            return code;
        }
        break;
    case WM_CHAR:
        if (g->entryParam != nullptr && !CharacterAllowed(g->entryParam->Kind(), wParam))
            return 0;
        break;
    default:
        break;
    }
    return CallWindowProcA(previous, hwnd, msg, wParam, lParam);
}

IGraphicsWin::IGraphicsWin(IPlugBase& plug, int editorWidth, int editorHeight, int rate)
    : IGraphics(plug, editorWidth, editorHeight, rate)
{
}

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
    EndPaint(window, &paint);
    return true;
}

void IGraphicsWin::CancelTextEntry()
{
    if (entryWindow != nullptr)
        entryState = kEntryCancel;
}

void IGraphicsWin::Resize(int newWidth, int newHeight)
{
    if (newWidth == Width() && newHeight == Height())
        return;
    const int dw = newWidth - Width();
    const int dh = newHeight - Height();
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

int IGraphicsWin::ShowMessageBox(const char* text, const char* caption, int type)
{
    return MessageBoxA(MainWindow(), text, caption, static_cast<UINT>(type));
}

HMENU IGraphicsWin::BuildNativeMenu(const IPopupMenu& menu, int& nextId)
{
    const HMENU native = CreatePopupMenu();
    if (native == nullptr)
        return nullptr;
    const int first = nextId;
    nextId += menu.ItemCount();
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        const IPopupMenuItem& item = *menu.Item(i);
        if ((item.flags & IPopupMenuItem::kSeparator) != 0)
        {
            AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string text = item.text;
        const char* const formats[] = {nullptr, "%1d: ", "%02d: ", "%03d: "};
        if (menu.Numbering() >= 1 && menu.Numbering() <= 3)
        {
            char number[16];
            std::snprintf(number, sizeof number, formats[menu.Numbering()], i + 1);
            text.insert(0, number);
        }
        if (item.submenu)
        {
            const HMENU sub = BuildNativeMenu(*item.submenu, nextId);
            if (sub != nullptr && !AppendMenuA(native, MF_STRING | MF_POPUP,
                                               reinterpret_cast<UINT_PTR>(sub), text.c_str()))
                DestroyMenu(sub); // not owned by the menu, so not destroyed with it
            continue;
        }
        UINT flags = MF_STRING;
        if ((item.flags & IPopupMenuItem::kGrayed) != 0)
            flags |= MF_GRAYED;
        if ((item.flags & IPopupMenuItem::kDisabled) != 0)
            flags |= MF_DISABLED;
        if ((item.flags & IPopupMenuItem::kChecked) != 0)
            flags |= MF_CHECKED;
        AppendMenuA(native, flags, static_cast<UINT_PTR>(first + i), text.c_str());
    }
    return native;
}

namespace
{
// The walk of FindChosenMenu: offset counts the items of the menus before this one.
IPopupMenu* FindChosenFrom(IPopupMenu& menu, int id, int& offset)
{
    if (id < offset + menu.ItemCount())
    {
        menu.SetChosenItemIdx(id - offset);
        return &menu;
    }
    offset += menu.ItemCount();
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        IPopupMenuItem& item = *menu.Item(i);
        if (item.submenu && (item.flags & IPopupMenuItem::kSeparator) == 0)
            if (IPopupMenu* found = FindChosenFrom(*item.submenu, id, offset))
                return found;
    }
    return nullptr;
}
} // namespace

IPopupMenu* IGraphicsWin::FindChosenMenu(IPopupMenu& menu, int id)
{
    int offset = 0;
    return id >= 0 ? FindChosenFrom(menu, id, offset) : nullptr;
}

IPopupMenu* IGraphicsWin::PopupMenu(IPopupMenu& menu, const IRectangle& area)
{
    ReleaseMouseCapture();
    if (window == nullptr)
        return nullptr;
    int nextId = 0;
    const HMENU native = BuildNativeMenu(menu, nextId);
    if (native == nullptr)
        return nullptr;
    POINT corner{area.left, area.bottom};
    ClientToScreen(window, &corner);
    IPopupMenu* chosen = nullptr;
    const HWND owner = window;
    // The menu's own message loop may close the window (WM_CLOSE, the host removing the view);
    // then there is no command to take and nothing to repaint. A null window would make both
    // calls act on every window of the thread.
    if (TrackPopupMenu(native, 0, corner.x, corner.y, 0, owner, nullptr) && window == owner)
    {
        MSG command;
        if (PeekMessageA(&command, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
            HIWORD(command.wParam) == 0)
            chosen = FindChosenMenu(menu, LOWORD(command.wParam));
    }
    DestroyMenu(native);
    if (window == owner)
        InvalidateRect(owner, nullptr, FALSE);
    return chosen;
}

void IGraphicsWin::OpenTextEntry(IControl* control, const ITextStyle& style, const IRectangle& area,
                                 const char* initialText, IPlugParameter* param)
{
    if (control == nullptr || entryWindow != nullptr || window == nullptr)
        return;
    DWORD boxStyle = WS_CHILD | WS_VISIBLE | ES_MULTILINE;
    if (style.align == ITextStyle::kAlignNear)
        boxStyle |= ES_LEFT;
    else if (style.align == ITextStyle::kAlignFar)
        boxStyle |= ES_RIGHT;
    else
        boxStyle |= ES_CENTER;
    const HWND box =
        CreateWindowExA(0, "EDIT", initialText != nullptr ? initialText : "", boxStyle, area.left,
                        area.top, area.Width() + 1, area.Height() + 1, window,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextEntryId)),
                        Instance(ModuleInstance()), nullptr);
    if (box == nullptr)
        return;
    const HFONT font = CreateFontA(
        style.size, 0, 0, 0, style.style == ITextStyle::kStyleBold ? FW_BOLD : 0,
        style.style == ITextStyle::kStyleItalic, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
        CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, style.face);
    SendMessageA(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(box, EM_SETSEL, 0, -1);
    SendMessageA(box, EM_LIMITTEXT, static_cast<WPARAM>(control->TextEntryLimit()), 0);
    // The focus comes before the procedure is replaced, so the entry starts idle.
    SetFocus(box);
    entryPreviousProc = SetWindowLongPtrA(
        box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IGraphicsWinProcs::TextEntryProc));
    SetWindowLongPtrA(box, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    entryWindow = box;
    entryFont = font;
    entryControl = control;
    entryParam = param;
    entryState = kEntryIdle;
}

void IGraphicsWin::CloseTextEntry(bool commit)
{
    if (entryWindow == nullptr)
        return;
    const HWND box = entryWindow;
    // WM_GETTEXT writes at most 31 characters and the terminator.
    char text[32] = {};
    if (commit)
        SendMessageA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
    text[sizeof text - 1] = '\0';
    IControl* const control = entryControl;
    IPlugParameter* const param = entryParam;
    // Forgotten before the box goes, so that the messages of its destruction find no entry, and
    // before the commit: the host may run the thread's messages inside the edit, and a timer
    // tick then must not commit the same text again.
    const HFONT font = entryFont;
    const LONG_PTR previous = entryPreviousProc;
    entryWindow = nullptr;
    entryFont = nullptr;
    entryControl = nullptr;
    entryParam = nullptr;
    entryPreviousProc = 0;
    entryState = kEntryIdle;
    if (IsWindow(box))
    {
        SetWindowLongPtrA(box, GWLP_WNDPROC, previous);
        SetWindowLongPtrA(box, GWLP_USERDATA, 0);
        DestroyWindow(box);
    }
    if (font != nullptr)
        DeleteObject(font);
    if (!commit || control == nullptr)
        return;
    CommitEntryText(*control, param, text);
}

void IGraphicsWin::TextEntryStep()
{
    switch (entryState)
    {
    case kEntryCancel:
        CloseTextEntry(false);
        break;
    case kEntryCommit:
        CloseTextEntry(true);
        break;
    default:
        entryState = kEntryIdle;
        break;
    }
}

void IGraphicsWin::TimerStep()
{
    if (entryWindow != nullptr && entryState != kEntryIdle)
    {
        TextEntryStep();
        return;
    }
    IRectangle area;
    if (!CollectDirtyArea(area))
        return;
    const RECT dirty{area.left, area.top, area.right, area.bottom};
    InvalidateRect(window, &dirty, FALSE);
    if (entryWindow != nullptr && entryControl != nullptr)
    {
        // The box lies over its control: leave that area to the box.
        const IRectangle& c = entryControl->DrawArea();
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
    tool.cbSize = TTTOOLINFOA_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window;
    tool.uId = reinterpret_cast<UINT_PTR>(window);
    tool.lpszText = const_cast<char*>(text);
    SendMessageA(tooltipWindow, TTM_UPDATETIPTEXTA, 0, reinterpret_cast<LPARAM>(&tool));
    tooltipShown = show;
}

void IGraphicsWin::HostDirectory(std::string& out)
{
    DirectoryOf(nullptr, out);
}

void IGraphicsWin::ModuleDirectory(std::string& out)
{
    DirectoryOf(static_cast<HMODULE>(ModuleInstance()), out);
}

void IGraphicsWin::DesktopDirectory(std::string& out)
{
    char path[MAX_PATH] = {};
    out.clear();
    if (SHGetSpecialFolderPathA(nullptr, path, CSIDL_DESKTOP, FALSE))
    {
        path[MAX_PATH - 1] = '\0';
        out = path;
    }
}

void IGraphicsWin::LocalAppDataDirectory(std::string& out)
{
    char path[MAX_PATH] = {};
    out.clear();
    if (SUCCEEDED(
            SHGetFolderPathA(nullptr, CSIDL_LOCAL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path)))
    {
        path[MAX_PATH - 1] = '\0';
        out = path;
    }
}

int IGraphicsWin::FileFilter(const char* extensions, char (&filter)[kFilterBytes],
                             char (&defaultExtension)[kExtensionBytes])
{
    std::memset(filter, 0, sizeof filter);
    std::memset(defaultExtension, 0, sizeof defaultExtension);
    std::string masks;
    int count = 0;
    const char* p = extensions != nullptr ? extensions : "";
    while (*p != '\0')
    {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end != '\0' && *end != ' ')
            ++end;
        if (end == p)
            break;
        const std::string extension(p, end);
        std::string joined = masks;
        if (!joined.empty())
            joined += ';';
        joined += "*." + extension;
        // Description and pattern, each with its terminator, and the closing zero.
        if (2 * (joined.size() + 1) + 1 > sizeof filter)
            break;
        if (count == 0 && extension.size() < sizeof defaultExtension)
            std::memcpy(defaultExtension, extension.c_str(), extension.size() + 1);
        masks = joined;
        ++count;
        p = end;
    }
    if (count > 0)
    {
        std::memcpy(filter, masks.c_str(), masks.size() + 1);
        std::memcpy(filter + masks.size() + 1, masks.c_str(), masks.size() + 1);
    }
    return count;
}

void IGraphicsWin::PromptForFile(std::string& fileName, int action, std::string& directory,
                                 const char* extensions)
{
    if (window == nullptr)
    {
        fileName.clear();
        return;
    }
    char file[256];
    CopyWhole(file, fileName);
    if (directory.empty())
        DesktopDirectory(directory);
    char folder[256];
    CopyWhole(folder, directory);
    char filter[kFilterBytes];
    char defaultExtension[kExtensionBytes];
    const bool filtered = FileFilter(extensions, filter, defaultExtension) > 0;

    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window;
    dialog.lpstrFile = file;
    dialog.nMaxFile = sizeof file - 1;
    dialog.lpstrInitialDir = folder[0] != '\0' ? folder : nullptr;
    if (filtered)
    {
        dialog.lpstrFilter = filter;
        dialog.lpstrDefExt = defaultExtension[0] != '\0' ? defaultExtension : nullptr;
    }
    BOOL chosen = FALSE;
    if (action == 1)
    {
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT;
        chosen = GetSaveFileNameA(&dialog);
    }
    else
    {
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        chosen = GetOpenFileNameA(&dialog);
    }
    if (!chosen)
    {
        fileName.clear();
        return;
    }
    file[sizeof file - 1] = '\0';
    char drive[_MAX_DRIVE];
    char dir[_MAX_DIR];
    if (_splitpath_s(file, drive, sizeof drive, dir, sizeof dir, nullptr, 0, nullptr, 0) == 0)
        directory = std::string(drive) + dir;
    fileName = file;
}

bool IGraphicsWin::PromptForColor(IColorArgb& colour, const char* prompt)
{
    if (window == nullptr)
        return false;
    CHOOSECOLORA choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = window;
    choose.rgbResult = ColourRef(colour);
    choose.lpCustColors = customColours;
    choose.Flags = CC_RGBINIT | CC_FULLOPEN | CC_ENABLEHOOK | CC_SOLIDCOLOR | CC_ANYCOLOR;
    choose.lCustData = reinterpret_cast<LPARAM>(prompt);
    choose.lpfnHook = &ColourDialogHook;
    if (!ChooseColorA(&choose))
        return false;
    colour.r = GetRValue(choose.rgbResult);
    colour.g = GetGValue(choose.rgbResult);
    colour.b = GetBValue(choose.rgbResult);
    return true;
}

bool IGraphicsWin::OpenUrl(const char* url, const char* caption, const char* confirmText,
                           const char* errorText)
{
    if (url == nullptr)
        return false;
    if (confirmText != nullptr && MessageBoxA(window, confirmText, caption, MB_YESNO) != IDYES)
        return false;
    DWORD state = 0;
    if (InternetGetConnectedState(&state, 0) &&
        reinterpret_cast<INT_PTR>(
            ShellExecuteA(window, "open", url, nullptr, nullptr, SW_SHOWNORMAL)) > 32)
        return true;
    if (errorText != nullptr)
        MessageBoxA(window, errorText, caption, MB_OK);
    return false;
}

void* IGraphicsWin::OpenWindow(void* parentHandle)
{
    const auto parent = static_cast<HWND>(parentHandle);
    int x = 0;
    int y = 0;
    int w = Width();
    int h = Height();
    if (window != nullptr)
    {
        RECT parentRect{};
        RECT windowRect{};
        GetWindowRect(parent, &parentRect);
        GetWindowRect(window, &windowRect);
        CloseWindow();
        x = windowRect.left - parentRect.left;
        y = windowRect.top - parentRect.top;
        w = windowRect.right - windowRect.left;
        h = windowRect.bottom - windowRect.top;
    }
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
}

void* IGraphicsWin::WindowHandle()
{
    return window;
}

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
    SetCursorPos(savedPointerX, savedPointerY);
    ShowCursor(TRUE);
    pointerHidden = false;
}

HWND IGraphicsWin::MainWindow()
{
    if (mainWindow != nullptr && IsWindow(mainWindow))
        return mainWindow;
    mainWindow = nullptr;
    if (parentWindow != nullptr && IsWindow(parentWindow))
    {
        HWND top = parentWindow;
        while (const HWND up = GetParent(top))
            top = up;
        char name[128] = {};
        if (GetClassNameA(top, name, sizeof name) <= 0)
            name[0] = '\0';
        name[sizeof name - 1] = '\0';
        mainWindow = top;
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
