/*
 * Runs the plug-in's editor in an X11 window under the host's, driven by a run loop that must be
 * set before OpenWindow. Readable data on the connection leads through HandleEvent to the mouse,
 * key and paint calls of IGraphics, while the timer redraws what is dirty. Drawing goes to an
 * off-screen surface, from which CopyToScreen puts the finished part in the window. The
 * typed-value box is not a window but the state in entry, painted onto the surface just before
 * that copy. Enter, Escape and lost focus only mark that state; the next timer tick commits or
 * cancels it.
 */
#include "editor/IGraphicsX11.h"

#include "editor/X11PopupMenu.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugParameter.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <strings.h>
#include <utility>

namespace
{
// The desktop's usual double-click limits.
constexpr unsigned long kDoubleClickMs = 400;
// In window pixels and checked on each axis by itself: a second press 4 right and 4 down still
// counts, one 5 to the right does not.
constexpr int kDoubleClickDistance = 4;

// The selection's highlight and the caret inside the text entry.
constexpr IColorArgb kSelection{255, 153, 194, 255};

// The IKeyCode of an X key symbol, or −1 for keys the controls never get.
int KeyCodeOf(KeySym sym)
{
    switch (sym)
    {
    case XK_space:
        return kKeySpace;
    case XK_Up:
        return kKeyUp;
    case XK_Down:
        return kKeyDown;
    case XK_Left:
        return kKeyLeft;
    case XK_Right:
        return kKeyRight;
    default:
        break;
    }
    // The key symbols of digits and of each letter case are contiguous, so an offset is enough.
    // Both cases give the same code: XK_c and XK_C are both kKeyA + 2.
    if (sym >= XK_0 && sym <= XK_9)
        return kKeyDigit0 + static_cast<int>(sym - XK_0);
    if (sym >= XK_a && sym <= XK_z)
        return kKeyA + static_cast<int>(sym - XK_a);
    if (sym >= XK_A && sym <= XK_Z)
        return kKeyA + static_cast<int>(sym - XK_A);
    return -1;
}

// Buttons and keys held, from an event's state mask; `pressed` is added (a press) or removed (a
// release), as the state is the one from before the event.
IMouseModifiers ModifiersOf(unsigned state, unsigned button, bool pressed)
{
    IMouseModifiers mods;
    mods.left = (state & Button1Mask) != 0;
    mods.right = (state & Button3Mask) != 0;
    // X reports the state from before the event: pressing the left button alone arrives without
    // Button1Mask, and releasing it arrives with the mask still set. Callers with no button to
    // correct pass 0.
    if (button == Button1)
        mods.left = pressed;
    if (button == Button3)
        mods.right = pressed;
    mods.shift = (state & ShiftMask) != 0;
    mods.control = (state & ControlMask) != 0;
    mods.alt = (state & Mod1Mask) != 0;
    return mods;
}
} // namespace

IGraphicsX11::IGraphicsX11(IPlugBase& owner, int widthPx, int heightPx, int redrawsPerSecond)
    : IGraphics(owner, widthPx, heightPx, redrawsPerSecond)
{
}

IGraphicsX11::~IGraphicsX11()
{
    CloseWindow();
}

// Takes area in window pixels, so the entry's box, kept in logical units, is converted before the
// two are compared. With no open window or no surface there is nothing to copy, and the result is
// still true.
bool IGraphicsX11::CopyToScreen(const IRectangle& area)
{
    LICE_IBitmap* bitmap = Surface();
    if (!window.IsOpen() || bitmap == nullptr)
        return true;
    IRectangle copied = area;
    const IRectangle box = ToPhysical(entry.box);
    if (entry.control != nullptr && area.Meets(box))
    {
        // The box lies on top of the controls just drawn.
        DrawTextEntry();
        // The whole box was repainted, even where it reaches outside area, so the copy must cover
        // it too.
        copied = copied.Union(box);
    }
    window.Put(*bitmap, LICE_Rect{copied.left, copied.top, copied.right, copied.bottom});
    // Xlib only queues requests; without the flush the picture could wait until some later call
    // sends them.
    XFlush(window.Connection());
    return true;
}

void IGraphicsX11::CancelTextEntry()
{
    // Only marks the entry. OnTimer closes it, so the control that is asking is not redrawn in the
    // middle of its own call.
    if (entry.control != nullptr)
        entry.state = kEntryCancel;
}

void IGraphicsX11::Resize(int newWidth, int newHeight)
{
    if (newWidth == Width() && newHeight == Height())
        return;
    entry = TextEntry{}; // an open box would commit into a destroyed control
    IGraphics::Resize(newWidth, newHeight);
    if (window.SetSize(WindowWidth(), WindowHeight()))
        XFlush(window.Connection());
}

void IGraphicsX11::ScaleChanged()
{
    // The box is dropped without a commit, since it was placed and drawn for the old scale.
    entry = TextEntry{};
    if (window.SetSize(WindowWidth(), WindowHeight()))
        XFlush(window.Connection());
}

IPopupMenu* IGraphicsX11::PopupMenu(IPopupMenu& menu, const IRectangle& area)
{
    ReleaseMouseCapture();
    if (!window.IsOpen())
        return nullptr;
    int x = area.left;
    int y = area.bottom;
    window.ToScreen(ToPhysical(area.left), ToPhysical(area.bottom), x, y);
    IPopupMenu* chosen = nullptr;
    {
        // The trap covers only the menu's run and ends before the redraw. The menu handles events
        // of its own, so the window may be gone afterwards; RedrawAll checks for that.
        X11Window::ErrorTrap trap(window.Connection());
        chosen = X11PopupMenu(window, *this, menu).Run(x, y);
    }
    RedrawAll();
    return chosen;
}

// Starts an entry with the whole text selected, so the first typed character replaces it. Ignored
// without a control or while another entry is open. The control is borrowed: whatever destroys
// controls must drop the entry first, as Resize does.
void IGraphicsX11::OpenTextEntry(IControl* control, const ITextStyle& style, const IRectangle& area,
                                 const char* initialText, IPlugParameter* param)
{
    if (control == nullptr || entry.control != nullptr)
        return;
    entry.control = control;
    entry.param = param;
    entry.style = style;
    entry.style.cachedFont = nullptr;
    // One logical pixel wider and taller than the value text; DrawTextEntry takes that pixel off
    // again when it places the text.
    entry.box = IRectangle(area.left, area.top, area.right + 1, area.bottom + 1);
    entry.text = initialText != nullptr ? initialText : "";
    // Cuts the text to 31 characters at most; the min keeps resize from padding a shorter one with
    // zero bytes.
    entry.text.resize(std::min<std::size_t>(entry.text.size(), 31));
    entry.anchor = 0;
    entry.caret = static_cast<int>(entry.text.size());
    entry.state = kEntryIdle;
    if (window.IsOpen())
    {
        X11Window::ErrorTrap trap(window.Connection());
        // Key events reach this window only while it has the focus, so the entry asks for it at
        // once.
        XSetInputFocus(window.Connection(), window.Handle(), RevertToParent, CurrentTime);
        CopyToScreen(ToPhysical(entry.box));
    }
}

// Opens in steps that are undone on failure: any old window is closed, the new one is made, then
// the loop is started on its connection. Null when no run loop was set, the window can't be made
// or the loop refuses to start.
void* IGraphicsX11::OpenWindow(void* parent)
{
    CloseWindow();
    if (pendingRunLoop == nullptr)
        return nullptr;
    if (!window.Open(static_cast<unsigned long>(reinterpret_cast<std::uintptr_t>(parent)),
                     WindowWidth(), WindowHeight()))
        return nullptr;
    if (!pendingRunLoop->Start(*this, window.Descriptor(), TimerIntervalMs()))
    {
        window.Close();
        return nullptr;
    }
    // Set only after a successful start, so CloseWindow never stops a loop that isn't running. It
    // is kept apart from pendingRunLoop so that a loop set later doesn't change which one gets
    // stopped.
    runLoop = pendingRunLoop;
    MarkAllDirty();
    return WindowHandle();
}

// Can be called with nothing open, as OpenWindow and the destructor do. The loop stops before the
// window closes, because it watches the descriptor of the connection that is about to go.
void IGraphicsX11::CloseWindow()
{
    entry = TextEntry{};
    if (runLoop != nullptr)
    {
        runLoop->Stop();
        runLoop = nullptr;
    }
    window.Close();
    exposed = IRectangle();
    lastPressCounts = false;
    ReleaseScaledPictures();
}

void* IGraphicsX11::WindowHandle()
{
    return window.IsOpen() ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(window.Handle()))
                           : nullptr;
}

void IGraphicsX11::SetHostRunLoop(std::shared_ptr<IEditorRunLoop> loop)
{
    // Takes effect at the next OpenWindow; an editor already open stays on the loop it was started
    // with.
    pendingRunLoop = std::move(loop);
}

void IGraphicsX11::OnDescriptorReadable()
{
    Display* display = window.Connection();
    if (display == nullptr)
        return;
    // A window closed while handling an event forgets this trap (X11Window::Close).
    X11Window::ErrorTrap trap(display);
    // All conditions are tested anew for each event, since handling one may close the window, or
    // close it and open another on a new connection; display must not be used after that.
    while (window.Connection() == display && !window.Lost() && XPending(display) > 0)
    {
        XEvent event;
        XNextEvent(display, &event);
        HandleEvent(&event);
    }
    if (window.Lost())
        CloseWindow(); // the server went away: nothing more comes from this connection
}

void IGraphicsX11::OnTimer()
{
    if (!window.IsOpen())
        return;
    X11Window::ErrorTrap trap(window.Connection());
    TimerTick(TickClock());
    // A marked entry is closed first. CloseTextEntry redraws the whole editor, so this tick
    // collects no dirty area; what is still marked waits for the next one.
    if (entry.control != nullptr && entry.state != kEntryIdle)
        CloseTextEntry(entry.state == kEntryCommit);
    else if (IRectangle area; CollectDirtyArea(area))
        DrawArea(area);
    if (window.Lost())
        CloseWindow();
}

void IGraphicsX11::HandleEvent(void* raw)
{
    XEvent& event = *static_cast<XEvent*>(raw);
    // Events for other windows on the same connection are dropped here.
    if (event.xany.window != window.Handle())
        return;
    switch (event.type)
    {
    case Expose:
        // One exposure can arrive as several rectangles, with count telling how many follow. They
        // are gathered in window pixels and drawn once at count 0, so the controls aren't
        // repainted for each piece.
        exposed = exposed.Union(IRectangle(event.xexpose.x, event.xexpose.y,
                                           event.xexpose.x + event.xexpose.width,
                                           event.xexpose.y + event.xexpose.height));
        if (event.xexpose.count == 0)
        {
            // DrawArea works in logical units, whereas the strips beyond the editor are filled in
            // window pixels, so both forms are needed before exposed is cleared.
            const IRectangle area = ToLogical(exposed);
            FillBeyondEditor(exposed);
            exposed = IRectangle();
            DrawArea(area);
        }
        break;
    case ButtonPress:
        NotePointer(event.xbutton.x, event.xbutton.y);
        HandleButtonPress(&event);
        break;
    case ButtonRelease:
    {
        const XButtonEvent& b = event.xbutton;
        NotePointer(b.x, b.y);
        if (b.button == Button1 || b.button == Button2 || b.button == Button3)
            MouseUp(ToLogical(b.x), ToLogical(b.y), ModifiersOf(b.state, b.button, false));
        break;
    }
    case MotionNotify:
    {
        // Only the latest position of a burst of moves matters; moves after a button event are
        // not taken ahead of it.
        Display* display = window.Connection();
        XEvent next;
        // QueuedAlready looks only at events Xlib has already read, so this never waits for the
        // server. Peeking before taking stops at the first event of another kind: with move, move,
        // release, the second move is handled and the release stays queued.
        while (XEventsQueued(display, QueuedAlready) > 0 && XPeekEvent(display, &next) != 0 &&
               next.type == MotionNotify && next.xany.window == window.Handle())
            XNextEvent(display, &event);
        const XMotionEvent& m = event.xmotion;
        NotePointer(m.x, m.y);
        const IMouseModifiers mods = ModifiersOf(m.state, 0, false);
        if (mods.left || mods.right)
        {
            // Drags go only to a control that captured the mouse at the press, and not while a
            // value is being typed.
            if (entry.control == nullptr && MouseCapture() >= 0)
                MouseDrag(ToLogical(m.x), ToLogical(m.y), mods);
        }
        else
        {
            MouseOver(ToLogical(m.x), ToLogical(m.y), mods);
        }
        break;
    }
    case LeaveNotify:
        // Crossings caused by a grab have another mode and don't count as the pointer leaving.
        if (event.xcrossing.mode == NotifyNormal && HandlesMouseOver())
            MouseOut();
        break;
    case KeyPress:
        HandleKey(&event);
        break;
    case FocusOut:
        // The focus went elsewhere (not into a grab of our own popup).
        if (entry.control != nullptr && event.xfocus.mode == NotifyNormal &&
            event.xfocus.detail != NotifyInferior)
            entry.state = kEntryCancel;
        break;
    default:
        break;
    }
}

void IGraphicsX11::HandleButtonPress(void* raw)
{
    const XButtonEvent& b = static_cast<XEvent*>(raw)->xbutton;
    // X delivers the wheel as presses of buttons 4 (up) and 5 (down). While a value is being
    // typed, a turn cancels the entry and goes no further, so the control under it doesn't change.
    if (b.button == Button4 || b.button == Button5)
    {
        if (entry.control != nullptr)
        {
            entry.state = kEntryCancel;
            return;
        }
        MouseWheel(ToLogical(b.x), ToLogical(b.y), ModifiersOf(b.state, 0, false),
                   b.button == Button4 ? 1 : -1);
        return;
    }
    if (b.button != Button1 && b.button != Button2 && b.button != Button3)
        return; // horizontal wheel and extra buttons
    if (entry.control != nullptr)
    {
        // A click in the box keeps it; one anywhere else closes it without taking the text.
        if (b.button == Button1 && entry.box.Contains(ToLogical(b.x), ToLogical(b.y)))
            return;
        // Closed at once rather than marked, because the same click goes on to the controls below
        // and must not find an open entry.
        CloseTextEntry(false);
    }
    XSetInputFocus(window.Connection(), window.Handle(), RevertToParent, CurrentTime);
    const IMouseModifiers mods = ModifiersOf(b.state, b.button, true);
    // Compares with the last left press. Presses at 1000 ms and 1350 ms, 2 pixels apart, make a
    // double click, as 350 <= 400. A press of another button in between clears lastPressCounts and
    // so breaks the pair.
    const bool doubleClick = b.button == Button1 && lastPressCounts &&
                             b.time - lastPressTime <= kDoubleClickMs &&
                             std::abs(b.x - lastPressX) <= kDoubleClickDistance &&
                             std::abs(b.y - lastPressY) <= kDoubleClickDistance;
    if (doubleClick)
    {
        lastPressCounts = false; // a third press starts over
        MouseDoubleClick(ToLogical(b.x), ToLogical(b.y), mods);
        return;
    }
    lastPressCounts = b.button == Button1;
    lastPressTime = b.time;
    lastPressX = b.x;
    lastPressY = b.y;
    MouseDown(ToLogical(b.x), ToLogical(b.y), mods);
}

// Offers the key to the open entry, then to the controls, and finally to the host's window, so
// that the host's shortcuts keep working while the editor has the focus.
void IGraphicsX11::HandleKey(void* raw)
{
    XEvent& event = *static_cast<XEvent*>(raw);
    if (entry.control != nullptr)
    {
        HandleEntryKey(raw);
        return;
    }
    // Index 0 gives the symbol without Shift, so the code depends on the key and not on the
    // modifiers held.
    const int code = KeyCodeOf(XLookupKeysym(&event.xkey, 0));
    if ((code >= 0 && KeyDown(ToLogical(event.xkey.x), ToLogical(event.xkey.y), code)) ||
        !window.IsOpen())
        return; // handled, or the host closed the window meanwhile
    // Nobody here takes it: the host's window gets the key, as if the editor were not there.
    event.xkey.window = window.Parent();
    event.xkey.subwindow = 0;
    XSendEvent(window.Connection(), window.Parent(), True, KeyPressMask, &event);
}

// Edits entry.text as a one-line box would. The selection lies between anchor and caret in either
// order, so from and to are sorted first; equal values mean a plain caret. Enter and Escape only
// mark the state for OnTimer.
void IGraphicsX11::HandleEntryKey(void* raw)
{
    XKeyEvent& key = static_cast<XEvent*>(raw)->xkey;
    char typed[8] = {};
    KeySym sym = 0;
    const int length = XLookupString(&key, typed, sizeof typed, &sym, nullptr);
    const int size = static_cast<int>(entry.text.size());
    const int from = std::min(entry.caret, entry.anchor);
    const int to = std::max(entry.caret, entry.anchor);
    const bool extend = (key.state & ShiftMask) != 0;
    switch (sym)
    {
    case XK_Return:
    case XK_KP_Enter:
        entry.state = kEntryCommit;
        return;
    case XK_Escape:
        entry.state = kEntryCancel;
        return;
    case XK_BackSpace:
    case XK_Delete:
        if (from != to)
            entry.text.erase(from, to - from);
        else if (sym == XK_BackSpace && from > 0)
            entry.text.erase(from - 1, 1);
        else if (sym == XK_Delete && from < size)
            entry.text.erase(from, 1);
        // The caret lands where the removed text began: at from for a selection or Delete, one to
        // the left for Backspace, and at 0 when there was nothing before it.
        entry.caret = from != to || sym == XK_Delete ? from : std::max(from - 1, 0);
        entry.anchor = entry.caret;
        break;
    case XK_Left:
    case XK_Right:
    case XK_Home:
    case XK_End:
    {
        int caret = entry.caret;
        // Without Shift, an arrow first collapses a selection to its edge: with 0 to 4 selected,
        // Left goes to 0 and Right to 4. With Shift the caret moves one character and the anchor
        // stays, so the selection grows or shrinks.
        if (sym == XK_Left)
            caret = !extend && from != to ? from : std::max(caret - 1, 0);
        else if (sym == XK_Right)
            caret = !extend && from != to ? to : std::min(caret + 1, size);
        else
            caret = sym == XK_Home ? 0 : size;
        entry.caret = caret;
        if (!extend)
            entry.anchor = caret;
        break;
    }
    default:
    {
        if (length != 1 || !EntryAccepts(typed[0]))
            return;
        // Counts the length after the replacement. With all 4 characters of "0.50" selected,
        // typing 7 gives 4 - 4 + 1 = 1, so a full box can still be overtyped.
        if (size - (to - from) + 1 > entry.control->TextEntryLimit())
            return;
        entry.text.replace(from, to - from, 1, typed[0]);
        entry.caret = entry.anchor = from + 1;
        break;
    }
    }
    CopyToScreen(entry.box); // the box, drawn over the controls
}

// Judges one character and not the text around it, so "1-2" can be typed into a number; the commit
// gets the text as it stands.
bool IGraphicsX11::EntryAccepts(char c) const
{
    // Printable ASCII only: control characters and bytes above 0x7E are refused whatever the
    // parameter.
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E)
        return false;
    if (entry.param == nullptr)
        return true;
    const bool digitOrSign =
        std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '+' || c == '-';
    switch (entry.param->Kind())
    {
    case kParamSwitch:
    case kParamInteger:
    case kParamList:
        return digitOrSign;
    case kParamContinuous:
        return digitOrSign || c == '.';
    default:
        return true;
    }
}

void IGraphicsX11::CloseTextEntry(bool commit)
{
    if (entry.control == nullptr)
        return;
    // The entry is copied and cleared before the commit. Should the edit lead back into this
    // editor, a timer tick then finds no entry and can't commit the same text twice.
    const TextEntry closed = entry;
    entry = TextEntry{};
    if (commit)
    {
        CommitEntryText(*closed.control, closed.param, closed.text.c_str());
    }
    // The box's pixels go: the whole editor is drawn again, as when a native box closes.
    RedrawAll();
}

// Paints the box onto the surface in layers: background, selection, text, caret. The selection has
// to come before the text or it would cover it. Nothing shows until CopyToScreen puts the surface
// in the window.
void IGraphicsX11::DrawTextEntry()
{
    if (entry.control == nullptr || Surface() == nullptr)
        return;
    const IRectangle& box = entry.box;
    FillSurface(box, entry.style.entryBackground);
    ITextStyle style = entry.style;
    style.colour = style.entryText;
    // Where the text starts in the box, as the style aligns it.
    IRectangle placed(box.left, box.top, box.right - 1, box.bottom - 1);
    MeasureText(style, entry.text.c_str(), placed);
    // Empty text has no measured place, so the caret's position follows from the alignment. For a
    // box from 10 to 50 that is 10 at the near side, 48 at the far side and (10 + 50 - 1) / 2 = 29
    // in the centre.
    const int start = entry.text.empty() ? (style.align == ITextStyle::kAlignNear ? box.left
                                            : style.align == ITextStyle::kAlignFar
                                                ? box.right - 2
                                                : (box.left + box.right - 1) / 2)
                                         : placed.left;
    const int from = std::min(entry.caret, entry.anchor);
    const int to = std::max(entry.caret, entry.anchor);
    if (from != to)
    {
        // The highlight's edges are the widths of the text before each end, measured from the
        // start of the text.
        const int x0 = start + TextWidth(entry.text.substr(0, from));
        const int x1 = start + TextWidth(entry.text.substr(0, to));
        FillSurface(IRectangle(x0, box.top + 1, x1, box.bottom - 1), kSelection);
    }
    DrawStyledText(style, entry.text.c_str(),
                   IRectangle(box.left, box.top, box.right - 1, box.bottom - 1));
    if (from == to)
    {
        // Held inside the right edge, so the caret stays visible when the text is wider than the
        // box.
        const int x = std::min(start + TextWidth(entry.text.substr(0, entry.caret)), box.right - 2);
        FillSurface(IRectangle(x, box.top + 1, x + 1, box.bottom - 1), style.entryText);
    }
}

// Measures with near alignment from an empty rectangle, so the result is the text's own width and
// not a place in the box. 0 when the text is empty or can't be measured.
int IGraphicsX11::TextWidth(const std::string& text)
{
    if (text.empty())
        return 0;
    ITextStyle style = entry.style;
    style.align = ITextStyle::kAlignNear;
    IRectangle area;
    return MeasureText(style, text.c_str(), area) ? area.Width() : 0;
}

void IGraphicsX11::FillSurface(const IRectangle& area, const IColorArgb& colour)
{
    // Callers pass logical units; the surface is in physical pixels.
    const IRectangle p = ToPhysical(area);
    if (LICE_IBitmap* bitmap = Surface())
        X11Window::FillRect(*bitmap, p.left, p.top, p.right, p.bottom, colour.Packed());
}

void IGraphicsX11::FillBeyondEditor(const IRectangle& area)
{
    // A host may make the window larger than the editor (to fit its own toolbar): what lies
    // beyond gets the panel's dark edge colour rather than whatever was on the screen.
    constexpr LICE_pixel kBeyond = 0xFF323336;
    const int editorWidth = WindowWidth();
    const int editorHeight = WindowHeight();
    // Works in window pixels with two strips that don't overlap. For an editor of 600 × 400 and an
    // area of 700 × 450 from the origin, the right strip is 600 to 700 over the full height, and
    // the bottom one is 0 to 600 from 400 to 450.
    if (area.right > editorWidth)
        window.Fill(LICE_Rect{std::max(area.left, editorWidth), area.top, area.right, area.bottom},
                    kBeyond);
    if (area.bottom > editorHeight)
        window.Fill(LICE_Rect{area.left, std::max(area.top, editorHeight),
                              std::min(area.right, editorWidth), area.bottom},
                    kBeyond);
}

// Draws the whole editor at once, in logical units, instead of marking it for the next tick. Does
// nothing when the window is closed, so it can follow calls that may have closed it.
void IGraphicsX11::RedrawAll()
{
    if (window.IsOpen())
        DrawArea(IRectangle(0, 0, Width(), Height()));
}
