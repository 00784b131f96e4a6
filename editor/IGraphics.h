#pragma once
#include "editor/IBitmapStrip.h"
#include "editor/IBlend.h"
#include "editor/IColorArgb.h"
#include "editor/IControl.h"
#include "editor/IKeyCode.h"
#include "editor/IMouseModifiers.h"
#include "editor/IPopupMenu.h"
#include "editor/IRectangle.h"
#include "editor/ITextStyle.h"
#include "framework/IEditor.h"

#include <memory>
#include <string>
#include <vector>

class IPlugBase;
class IPlugParameter;
class LICE_CachedFont;
class LICE_IBitmap;
class LICE_SysBitmap;

// The platform-independent half of the plug-in's editor: the ordered list of controls (index
// order is drawing order; reversed, it is hit-test order, so a later control lies on top), the
// off-screen drawing surface and the drawing primitives controls use, the redraw of the area of
// changed controls, the dispatch of mouse and key events, and the values carried both ways
// between controls and the plug-in base.
//
// Everything that needs a window is a virtual operation of a platform class (the Windows window,
// the X11 window, or the headless one tests and tools use).
//
// A window drives it from its own thread (the host's UI thread):
// 1. OpenWindow marks every control dirty; every 1000 / FrameRate() ms its timer calls
//    CollectDirtyArea and, when something changed, DrawArea of that area (directly or through
//    the system's paint request). DrawArea ends with CopyToScreen of the area.
// 2. Mouse and key messages become MouseDown, MouseUp, MouseDoubleClick, MouseWheel, MouseOver,
//    MouseOut and KeyDown with client coordinates; a move with a button held becomes MouseDrag
//    while the window has the mouse captured.
// 3. PopupMenu and OpenTextEntry are the window's answers to a control's prompt.
//
// Display scale: the controls, their areas and every coordinate the core takes or gives are the
// layout's own (logical) pixels; the surface and the window are ScaleFactor() times larger
// (physical pixels). Logical pixel x covers the physical ones from ToPhysical(x) up to
// ToPhysical(x + 1), both rounded, so neighbouring pixels tile the window without gaps. The
// platform windows convert mouse positions and paint areas with ToLogical and draw passes hand
// CopyToScreen the physical area. Pictures are drawn from the picture of the scale (drawn at
// 1×, 1.5×, 2× and 3×; between those the next larger one reduced by area averaging, made once
// per scale and kept while an editor draws at it), text with the font at the scaled size.
//
// Bitmaps and fonts live in two process-wide caches, each guarded by a lock of its own and
// shared by every editor; ReleaseCaches empties them when the module unloads.
class IGraphics : public IEditor
{
public:
    // plugin is borrowed for the editor's life (the plug-in base owns the editor). There is no
    // drawing surface until PrepareDrawing.
    IGraphics(IPlugBase& plugin, int width, int height, int frameRate);
    // Destroys the key catcher, the controls and the surface; cached bitmaps and fonts stay, but
    // for the pictures made for this editor's scale when no other editor draws at it.
    ~IGraphics() override;
    IGraphics(const IGraphics&) = delete;
    IGraphics& operator=(const IGraphics&) = delete;

    // --- Window operations (the platform classes implement them) --------------------------------
    // Copies area of the surface (physical pixels) to the window; the end of every draw pass.
    // True when done.
    virtual bool CopyToScreen(const IRectangle& area) = 0;
    // Fits area to the text as the style draws it: near alignment keeps the left edge, centre the
    // middle, far the right edge; the top stays and bottom = top + text height. An empty text
    // changes nothing and gives true; false when no font can be made.
    virtual bool MeasureText(ITextStyle& style, const char* text, IRectangle& area);
    // Closes an open text entry without taking its text.
    virtual void CancelTextEntry() = 0;
    // Changes the editor's (logical) size: every control is destroyed, the surface is made anew,
    // and the plug-in base asks the host for the new window size.
    virtual void Resize(int width, int height);
    virtual bool WindowIsOpen() { return WindowHandle() != nullptr; }
    // A message box (type as MessageBoxA's); the button pressed, 0 when none could be shown.
    virtual int ShowMessageBox(const char* text, const char* caption, int type);
    // Shows menu below area (editor pixels), modally. Returns the menu (menu itself or one of its
    // submenus) that holds the chosen item with its chosen index set, or null when the menu was
    // dismissed. The editor's capture index and last mouse position are reset.
    virtual IPopupMenu* PopupMenu(IPopupMenu& menu, const IRectangle& area) = 0;
    // Opens a text entry over area with initialText selected, for control and (when not null)
    // parameter param. Ignored without a control or while an entry is open. The window commits
    // the text later through param's ParseValue and the control's SetValueFromUser, or with
    // SetTextFromEntry when there is no parameter.
    virtual void OpenTextEntry(IControl* control, const ITextStyle& style, const IRectangle& area,
                               const char* initialText, IPlugParameter* param) = 0;
    // Folders, ending in the path separator; empty when unknown. Default: empty.
    virtual void HostDirectory(std::string& out);
    virtual void ModuleDirectory(std::string& out);
    virtual void DesktopDirectory(std::string& out);
    virtual void LocalAppDataDirectory(std::string& out);
    // A file dialog: action 1 saves, anything else opens; extensions are separated by spaces.
    // fileName becomes the chosen path, or empty on cancel; directory the chosen folder.
    // Default: fileName becomes empty.
    virtual void PromptForFile(std::string& fileName, int action, std::string& directory,
                               const char* extensions);
    // A colour dialog; true when a colour was chosen (stored in colour). Default: false.
    virtual bool PromptForColor(IColorArgb& colour, const char* prompt);
    // Opens a web address in the system's browser, asking first when confirmText is given.
    // Default: false.
    virtual bool OpenUrl(const char* url, const char* caption, const char* confirmText,
                         const char* errorText);
    // Opens the editor window as a child of parent (a platform window handle, borrowed) and
    // marks every control dirty; returns the window's handle, or null when none was made.
    void* OpenWindow(void* parent) override = 0;
    // Destroys the window; the controls, values and surface stay.
    void CloseWindow() override = 0;
    // The open window's handle, or null.
    virtual void* WindowHandle() = 0;
    // Hides the mouse pointer (and remembers where it was) and shows it again. Default: nothing.
    virtual void HidePointer();
    virtual void ShowPointer();
    // Loads a picture for the bitmap cache: resourceId from the module's resources; fileName only
    // selects the format by its extension (the text after the last '.', or after the first
    // character without one; "png" in any case is the one format). Null when it can't be loaded.
    virtual std::unique_ptr<LICE_IBitmap> LoadPlatformBitmap(int resourceId, const char* fileName);

    // --- Building the editor [constructing thread] -----------------------------------------------
    // The strip of resourceId, from the bitmap cache or loaded into it; frames stacked top to
    // bottom. Without a picture the strip has no bitmap and a size of 0 × 0.
    IBitmapStrip LoadBitmapStrip(int resourceId, const char* fileName, int frameCount = 1);
    // Inserts a full-picture IBitmapControl (no parameter, copy blend) at index 0.
    void AddBackground(int resourceId, const char* fileName);
    // Appends control (the editor owns it from now on); returns its index, −1 for null.
    int AddControl(std::unique_ptr<IControl> control);
    // The control that gets keys nobody else takes (the editor owns it); null for none.
    void SetKeyCatcher(std::unique_ptr<IControl> control);
    void PrepareDrawing() override;

    // --- Drawing, for controls [UI thread, during a draw pass] -----------------------------------
    // Draws frame (from 1) of strip into area at 1:1 (at another scale, the frame of the picture
    // of that scale at the area's physical place), clipped to the pass's draw area. Always true.
    bool DrawBitmapStrip(const IBitmapStrip& strip, const IRectangle& area, int frame,
                         const IBlend* blend);
    // Draws strip's bitmap from (sourceX, sourceY) into area at 1:1 (both scaled at another
    // scale), clipped to the draw area.
    // Without a blend the source's alpha is used at full weight. Always true.
    bool DrawBitmap(const IBitmapStrip& strip, const IRectangle& area, int sourceX, int sourceY,
                    const IBlend* blend);
    // Fills the area (layout pixels, fractional edges rounded to window pixels) with colour, as
    // opaque, clipped to the draw area.
    void FillArea(double left, double top, double right, double bottom, const IColorArgb& colour);
    // Draws text (UTF-8) in area with the style; an empty or null text draws nothing and gives
    // true; false when no font can be made.
    bool DrawStyledText(ITextStyle& style, const char* text, const IRectangle& area);
    // The style's cached font, or the font cache's font for it (made and cached when missing);
    // stored in the style. Null when no system font can be made.
    LICE_CachedFont* FindFont(ITextStyle& style);

    // --- Redrawing, for the window [UI thread] ---------------------------------------------------
    // The start of every timer tick, at `seconds` of a steady clock: a size from a loaded project
    // (IPlugBase::ApplyLoadedEditorSize), then each control's OnTimerTick
    // (the meter's ballistics), which may mark controls dirty for this tick's CollectDirtyArea.
    void TimerTick(double seconds);
    // The steady clock's time in seconds, what the windows pass to TimerTick.
    static double TickClock();
    // Grows area (pass the empty rectangle) by the drawing area of every dirty control; true when
    // there was one.
    bool CollectDirtyArea(IRectangle& area);
    // One draw pass over area: draws the controls that meet it onto the surface and copies area
    // to the window. With strict drawing every control is marked clean after its turn, drawn or
    // not (a change still pending on the audio thread stays for the next pass). With no controls
    // nothing is drawn or copied and the result is true; otherwise CopyToScreen's result.
    bool DrawArea(const IRectangle& area);

    // --- Display scale [UI thread] ---------------------------------------------------------------
    // The host's factor (see IEditor): from now on the editor's own findings (a monitor's DPI) no
    // longer count. False, with nothing changed, for a factor that is not finite in 1 to 4.
    bool SetScaleFactor(double factor) override;
    double ScaleFactor() const override { return scale; }
    int WindowWidth() const override { return ToPhysical(width); }
    int WindowHeight() const override { return ToPhysical(height); }
    // Back to 1× with no factor from the host, unless the user chose a size: that one stays.
    void ResetScaleFactor() override;
    // Whether the host has set the factor since the last reset.
    bool HostSetScale() const { return hostScale; }
    // The user's size (see IEditor): the nearest size of the layout's aspect ratio from 1× to
    // 4×; taken, the editor draws at width / Width() with the pictures and rules of any display
    // scale, and a later factor from the host or the system is remembered but changes nothing.
    bool ConstrainSize(int& width, int& height) const override;
    bool SetUserSize(int width, int height) override;
    bool UserSize(int& width, int& height) const override;
    // Logical to physical pixels: round(x × factor).
    int ToPhysical(int logical) const;
    IRectangle ToPhysical(const IRectangle& logical) const;
    // The logical pixel that covers physical pixel x, and the logical pixels that cover a
    // physical area.
    int ToLogical(int physical) const;
    IRectangle ToLogical(const IRectangle& physical) const;
    // Lets go of the pictures made for the current scale (a window that closes); they are made
    // again when next drawn.
    void ReleaseScaledPictures();

    // --- Values ----------------------------------------------------------------------------------
    void SetControlsFromParam(int paramIdx, double value, bool isNormalized) override;
    // [UI thread] The prompt for param over area: a popup of its named values for a list (or a
    // switch with value texts), whose choice goes to control's SetValueFromUser; a text entry
    // with the current value for every other kind. Nothing when any of the three is missing.
    void PromptParamInput(IControl* control, IPlugParameter* param, const IRectangle& area);

    // --- Input, from the window [UI thread], in client pixels ------------------------------------
    // A press (also of a double click) while a control holds the mouse, with another button, first
    // ends that control's edit.
    void MouseDown(int x, int y, const IMouseModifiers& mods);
    void MouseUp(int x, int y, const IMouseModifiers& mods);
    // True when the window must capture the mouse (the control treats a double click as a click).
    bool MouseDoubleClick(int x, int y, const IMouseModifiers& mods);
    void MouseWheel(int x, int y, const IMouseModifiers& mods, int delta);
    // Returns whether mouse-over handling is on (the window then asks to hear when the mouse
    // leaves).
    bool MouseOver(int x, int y, const IMouseModifiers& mods);
    void MouseOut();
    // key: an IKeyCode. True when a control (or the key catcher) handled it.
    bool KeyDown(int x, int y, int key);
    // A move with a button held, while the window has the mouse captured: the captured control
    // gets OnMouseDrag with the movement since the last position, unless there is none.
    void MouseDrag(int x, int y, const IMouseModifiers& mods);
    // [UI thread] The pointer in window pixels for the mouse event the window hands on next
    // (windows call it with the event's own position, before they convert it).
    void NotePointer(int physicalX, int physicalY);
    // The pointer in window pixels for an event at (x, y) in layout pixels: the noted position
    // when it belongs to that event, else (x, y) scaled. What converts back exactly (the resize
    // grip, whose window pixels move under the pointer as the scale changes).
    void PointerInWindow(int x, int y, int& physicalX, int& physicalY) const;
    // The index of the control under (x, y): the last one that is neither hidden nor grayed and
    // whose hit test takes the point; for mouse-over a grayed one that asks for it also counts.
    // −1 for none.
    int FindControl(int x, int y, bool forMouseOver = false) const;

    // --- State -----------------------------------------------------------------------------------
    int ControlCount() const override { return static_cast<int>(controls.size()); }
    IEditorControl* Control(int idx) override { return GetControl(idx); }
    // The control at idx, or null outside the list.
    IControl* GetControl(int idx) const;
    IControl* KeyCatcher() const { return keyCatcher.get(); }
    int Width() const override { return width; }
    int Height() const override { return height; }
    int FrameRate() const { return frameRate; }
    IPlugBase& Plugin() const { return plugin; }
    // The drawing surface (null before PrepareDrawing), owned by the editor.
    LICE_IBitmap* Surface() const;
    // The area of the draw pass under way (or the last one).
    const IRectangle& CurrentDrawArea() const { return drawArea; }
    // The index of the control that took the last mouse-down, −1 for none.
    int MouseCapture() const { return mouseCapture; }
    void SetMouseCapture(int idx) { mouseCapture = idx; }
    int MouseOverIndex() const { return mouseOverIdx; }
    int LastMouseX() const { return lastMouseX; }
    int LastMouseY() const { return lastMouseY; }
    void SetLastMouse(int x, int y)
    {
        lastMouseX = x;
        lastMouseY = y;
    }
    // Capture −1 and last position (−1, −1): no drag continues.
    void ReleaseMouseCapture();
    bool HandlesMouseOver() const { return handleMouseOver; }
    void SetHandlesMouseOver(bool on) { handleMouseOver = on; }
    bool StrictDrawing() const { return strictDrawing; }
    void SetStrictDrawing(bool on) { strictDrawing = on; }
    bool ShowsTooltips() const { return tooltips; }
    void SetShowsTooltips(bool on) { tooltips = on; }
    bool PointerHidden() const { return pointerHidden; }
    // The plug-in module's handle (an HMODULE on Windows, the dlopen handle elsewhere), borrowed;
    // the pictures are loaded from its resources. Set right after construction.
    void SetModuleInstance(void* module) { moduleInstance = module; }
    void* ModuleInstance() const { return moduleInstance; }

    // [module unload, no editor left] Destroys every cached bitmap and font. Caches fill again on
    // the next use.
    static void ReleaseCaches();
    // Entries in the two caches.
    static int CachedBitmapCount();
    static int CachedFontCount();

protected:
    // (Re)creates the surface at the editor's size.
    void MakeSurface();
    // Marks every control dirty, as a window that opens does.
    void MarkAllDirty();
    // What a text entry's commit does with its text: through param's ParseValue and the
    // control's SetValueFromUser, or the control's SetTextFromEntry without a parameter.
    static void CommitEntryText(IControl& control, IPlugParameter* param, const char* text);
    // The window timer's period for the frame rate: trunc(1000 / rate) ms, at least 1; 1000 for
    // a rate that is not positive.
    int TimerIntervalMs() const;
    // Draws at factor from now on (the surface is made anew at the new size and every control
    // is marked dirty), then ScaleChanged. A factor found by the editor itself (fromHost false)
    // is ignored once the host has set one, and every factor while the user's size holds. True
    // when the scale changed.
    bool ApplyScaleFactor(double factor, bool fromHost);
    // After a change of scale: an open window takes the new size. Default: nothing.
    virtual void ScaleChanged() {}

    void* moduleInstance = nullptr;
    // Pointer state for the platform classes' HidePointer and ShowPointer.
    bool pointerHidden = false;
    int savedPointerX = -1;
    int savedPointerY = -1;

private:
    // A picture used at the current scale: the drawn size, or one made from it for this scale
    // (made: the editor holds one of the cache entry's users).
    struct ScaledPicture
    {
        const LICE_IBitmap* origin; // the strip's 1× bitmap
        LICE_IBitmap* bitmap;
        bool made;
    };

    // Empties the font cache (ReleaseCaches).
    static void ReleaseFontCache();
    // Ends the edit of the control holding the mouse (when bound), then ReleaseMouseCapture.
    void ReleaseCaptureForPress();
    bool DrawText(ITextStyle& style, const char* text, IRectangle& area, bool measure);
    void DrawControlsNonStrict();
    void SetDrawArea(const IRectangle& area);
    // The strip's picture at the current scale (its own bitmap at 1×), found or made on first
    // use; null when there is none.
    LICE_IBitmap* PictureFor(const IBitmapStrip& strip);
    ScaledPicture MakeScaledPicture(const IBitmapStrip& strip);
    // Draws at factor from now on (see ApplyScaleFactor), whoever asked. True when it changed.
    bool Rescale(double factor);
    // Copies the physical area dest of the surface from picture at (sourceX, sourceY), at most
    // sourceWidth × sourceHeight of it, clipped to the draw pass.
    void BlitPicture(LICE_IBitmap* picture, const IRectangle& dest, int sourceX, int sourceY,
                     int sourceWidth, int sourceHeight, const IBlend* blend);

    IPlugBase& plugin;
    int width = 0;
    int height = 0;
    int frameRate = 0;
    std::vector<std::unique_ptr<IControl>> controls;
    std::unique_ptr<LICE_SysBitmap> surface;
    IRectangle drawArea;
    IRectangle physicalDrawArea;
    double scale = 1.0;
    bool hostScale = false;
    int userWidth = 0; // the window width the user chose; 0: none
    std::vector<ScaledPicture> scaledPictures;
    int mouseCapture = -1;
    int mouseOverIdx = -1;
    int lastMouseX = 0;
    int lastMouseY = 0;
    int notedPointerX = -1; // NotePointer's position and the layout pixel it fell in then
    int notedPointerY = -1;
    int notedLogicalX = 0;
    int notedLogicalY = 0;
    bool pointerNoted = false;
    bool handleMouseOver = false;
    bool strictDrawing = true;
    bool tooltips = false;
    std::unique_ptr<IControl> keyCatcher;
};
