#pragma once
#include "editor/IGraphics.h"
#include "editor/X11Window.h"
#include "framework/IEditorRunLoop.h"

#include <memory>
#include <string>

// The editor window on Linux: an X11 child of the host's window (X11Window) of the editor's
// window size (the layout at the display scale the host set; events and areas are converted to
// the layout's pixels, the text entry and menus drawn at the scale), driven entirely by
// the host's run loop, which the view hands over with SetHostRunLoop before OpenWindow. The
// window registers its X connection's descriptor and a timer of trunc(1000 / frame rate) ms
// there and unregisters both when it closes; it never blocks the host's thread on its own and
// starts no thread.
//
// 1. Timer tick: a pending text-entry commit or cancel is carried out (nothing else that tick);
//    otherwise CollectDirtyArea and DrawArea of that area, whose CopyToScreen puts the area of
//    the surface on the window. Expose redraws the exposed area the same way.
// 2. Input: buttons 1, 2 and 3 (left, middle, right) go to MouseDown and MouseUp with the left
//    and right buttons and shift, control and alt held; a second left press within 400 ms and 4
//    pixels of the first is MouseDoubleClick; buttons 4 and 5 are wheel notches of +1 and −1; moves
//    with a button held are MouseDrag, other moves MouseOver. Keys go through XLookupKeysym to the
//    IKeyCode codes; keys that no control takes are passed to the host's window.
// 3. Text entry: a box of the editor's own, drawn with the kit over the control's value text in
//    the style's entry colours, whole text selected on open, with a caret; it takes characters
//    the parameter's kind can use up to the control's limit, commits on Enter at the next tick
//    (ParseValue, NormalizeValue, SetValueFromUser) and cancels on Escape, the wheel, the focus
//    going elsewhere or a click outside it (a click closes it at once, as a native box would).
// 4. PopupMenu: menus of the editor's own in override-redirect windows (X11PopupMenu). The core
//    needs the choice as PopupMenu's result, so the menu runs a local event loop on the editor's
//    own X connection only, bounded in time; the host's loop resumes when it returns.
//
// [the host's UI thread]
class IGraphicsX11 : public IGraphics, private IEditorRunLoop::IHandler
{
public:
    IGraphicsX11(IPlugBase& plugin, int width, int height, int frameRate);
    // Closes the window.
    ~IGraphicsX11() override;

    bool CopyToScreen(const IRectangle& area) override;
    void CancelTextEntry() override;
    // An unchanged size does nothing. Otherwise an open text entry closes without taking its
    // text (its control is about to go), the controls go as in every editor, and an open window
    // takes the new size; the host is asked to resize its view.
    void Resize(int width, int height) override;
    IPopupMenu* PopupMenu(IPopupMenu& menu, const IRectangle& area) override;
    void OpenTextEntry(IControl* control, const ITextStyle& style, const IRectangle& area,
                       const char* initialText, IPlugParameter* param) override;
    // parent: the host's X11 window id, cast to a pointer. Null without a host run loop, or when
    // the window can't be made or registered on the loop. An open window is closed first.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    // The window's X11 id cast to a pointer; null while closed.
    void* WindowHandle() override;
    void SetHostRunLoop(std::shared_ptr<IEditorRunLoop> runLoop) override;

protected:
    // An open text entry closes without taking its text; an open window takes the new size.
    void ScaleChanged() override;

private:
    enum TextEntryState : int
    {
        kEntryIdle = 0,
        kEntryCancel = 3,
        kEntryCommit = 4,
    };
    struct TextEntry
    {
        IControl* control = nullptr; // borrowed from the control list while open
        IPlugParameter* param = nullptr;
        ITextStyle style;
        IRectangle box; // the value text's area, one pixel wider and taller
        std::string text;
        int caret = 0;  // byte index of the caret
        int anchor = 0; // the other end of the selection (== caret: none)
        int state = kEntryIdle;
    };
    // [run loop] The X connection has data: every queued event is handled.
    void OnDescriptorReadable() override;
    // [run loop] One timer tick (see above).
    void OnTimer() override;
    void HandleEvent(void* event);
    void HandleButtonPress(void* event);
    void HandleKey(void* event);
    void HandleEntryKey(void* event);
    bool EntryAccepts(char c) const;
    void CloseTextEntry(bool commit);
    void DrawTextEntry();
    int TextWidth(const std::string& text);
    void FillSurface(const IRectangle& area, const IColorArgb& colour);
    void RedrawAll();
    // Fills the part of a window area (window pixels) that lies beyond the editor.
    void FillBeyondEditor(const IRectangle& area);

    X11Window window;
    std::shared_ptr<IEditorRunLoop> pendingRunLoop; // from SetHostRunLoop
    std::shared_ptr<IEditorRunLoop> runLoop;        // started while the window is open
    TextEntry entry;
    IRectangle exposed;
    // The last left press, for telling double clicks (X server time in ms).
    unsigned long lastPressTime = 0;
    int lastPressX = 0;
    int lastPressY = 0;
    bool lastPressCounts = false;
};
