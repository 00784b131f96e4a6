// The typed-value box: a native edit control over the control's value text.
#include "editor/IGraphicsWin.h"
#include "framework/IPlugParameter.h"

#include <string>

// Last: the system headers define macros (DrawText among them) that would rename the kit's
// operations in the headers above.
// clang-format off
#include "editor/IGraphicsWinSystem.h"
// clang-format on

namespace
{
// Whether the text-entry box takes character c for a parameter of kind.
bool CharacterAllowed(ParamKind kind, WPARAM c)
{
    if (c == VK_BACK || kind == kParamNone)
        return true;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-')
        return true;
    return c == '.' && kind == kParamContinuous;
}
} // namespace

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

void IGraphicsWin::CancelTextEntry()
{
    if (entryWindow != nullptr)
        entryState = kEntryCancel;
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
    // Over the value text in window pixels, one logical pixel wider and taller, with the font at
    // the display scale.
    const IRectangle place =
        ToPhysical(IRectangle(area.left, area.top, area.right + 1, area.bottom + 1));
    const HWND box = CreateWindowExA(0, "EDIT", initialText != nullptr ? initialText : "", boxStyle,
                                     place.left, place.top, place.Width(), place.Height(), window,
                                     reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTextEntryId)),
                                     Instance(ModuleInstance()), nullptr);
    if (box == nullptr)
        return;
    const HFONT font = CreateFontA(
        ToPhysical(style.size), 0, 0, 0, style.style == ITextStyle::kStyleBold ? FW_BOLD : 0,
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
