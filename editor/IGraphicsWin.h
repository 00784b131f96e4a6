#pragma once
#include "editor/IGraphics.h"

#include <cstdint>
#include <string>

// Win32's handle types, declared the way <windows.h> declares them, so that this header does not
// pull the whole system header (and its macros) into the plug-in's files.
struct HWND__;
struct HFONT__;
struct HMENU__;
struct HDC__;
class IPlugParameter;

// The editor in a Win32 child window of the host's window: the window class "IPlugWndClass", a
// redraw timer, mouse and key messages turned into the editor's dispatch, one BitBlt of the
// drawing surface per paint, the typed-value box and native popup menus, and the platform
// services (message box, folders, file and colour dialogs, web addresses).
//
// Redraw: timer id 2 fires every trunc(1000 / frame rate) ms; a tick collects the dirty
// controls' area, invalidates it and paints it at once (UpdateWindow → WM_PAINT → DrawArea →
// CopyToScreen).
//
// Text entry (TextEntryState): an EDIT box (id 99) over the value text; its own procedure marks
// the state, and the next timer tick commits (Enter) or cancels (focus lost, a click, the wheel).
//
// The window class is registered while at least one editor window of the module exists in the
// process (a process-wide count). Everything runs on the thread that owns the window, the host's
// user-interface thread; the count is changed only there.
class IGraphicsWin : public IGraphics
{
public:
    enum TextEntryState : int
    {
        kEntryIdle = 0,    // no pending change
        kEntryFocused = 1, // the box received the focus
        kEntryRedrawn = 2, // controls were redrawn around the open box
        kEntryCancel = 3,  // close without taking the text
        kEntryCommit = 4,  // take the text, then close
    };
    static constexpr int kTimerId = 2;
    static constexpr int kTextEntryId = 99;

    // The module instance (SetModuleInstance, an HINSTANCE) holds the pictures and owns the
    // window class; the plug-in's constructor sets it right after construction.
    IGraphicsWin(IPlugBase& plug, int editorWidth, int editorHeight, int rate);
    // Closes the window (and an open text entry).
    ~IGraphicsWin() override;

    // --- IGraphics window operations [UI thread] ---
    bool CopyToScreen(const IRectangle& area) override;
    void CancelTextEntry() override;
    // A new size removes every control (IGraphics) and grows the editor window by the change;
    // its parents too unless the plug-in's API kind is 1 or 3 (the VST3 binding is 1).
    void Resize(int width, int height) override;
    int ShowMessageBox(const char* text, const char* caption, int type) override;
    // Runs the menu modally below area; the menu (or submenu) that holds the chosen item, with
    // its chosen index set, or null when the menu was dismissed.
    IPopupMenu* PopupMenu(IPopupMenu& menu, const IRectangle& area) override;
    // Opens the box over area; ignored without a control or while a box is open.
    void OpenTextEntry(IControl* control, const ITextStyle& style, const IRectangle& area,
                       const char* initialText, IPlugParameter* param) override;
    // Folders; empty on failure. The host's and the module's end in '\'.
    void HostDirectory(std::string& out) override;
    void ModuleDirectory(std::string& out) override;
    void DesktopDirectory(std::string& out) override;
    void LocalAppDataDirectory(std::string& out) override;
    // action 1 saves, otherwise opens. extensions: space-separated, for example "wav aif".
    void PromptForFile(std::string& fileName, int action, std::string& directory,
                       const char* extensions) override;
    bool PromptForColor(IColorArgb& colour, const char* prompt) override;
    bool OpenUrl(const char* url, const char* caption, const char* confirmText,
                 const char* errorText) override;
    // A child of parent (an HWND, borrowed) of WindowWidth() × WindowHeight(); reopening closes
    // the old window and keeps its place. Unless the host set the scale, the editor first takes
    // the scale of parent's monitor (FollowWindowDpi) and, when that changed it, asks the host
    // for the new size once the window exists. Null when the window can't be made.
    void* OpenWindow(void* parent) override;
    void CloseWindow() override;
    void* WindowHandle() override;
    void HidePointer() override;
    void ShowPointer() override;

    // The host's top-level window (found from the last parent, or by class name), or null.
    HWND__* MainWindow();
    // Takes the scale of w's monitor, from its DPI, unless the host set one or the system can't
    // tell (GetDpiForWindow, looked up at run time); clamped to 1 to 4. True when the scale
    // changed. Also on WM_DPICHANGED_AFTERPARENT, which then asks the host for the new size.
    bool FollowWindowDpi(HWND__* w);

    // The open text entry: its box (an HWND) and state, for tests and the window procedures.
    HWND__* TextEntryWindow() const { return entryWindow; }
    int TextEntryStateNow() const { return entryState; }

    // The native menu for menu (a HMENU; the caller destroys it), its items numbered from
    // nextId on, which advances past every id given; null when none could be made. The menu's
    // own items take the first ids, then each submenu in item order.
    static HMENU__* BuildNativeMenu(const IPopupMenu& menu, int& nextId);
    // The menu of the tree built from menu that holds the item with id (counted in building
    // order from 0), with its chosen index set; null when no item has that id.
    static IPopupMenu* FindChosenMenu(IPopupMenu& menu, int id);
    // The file dialog's filter for space-separated extensions: each mask "*.ext", joined with
    // ';', as description and pattern, each zero-terminated, and one more zero; whole masks
    // that don't fit in kFilterBytes are left out. defaultExtension is the first extension, or
    // empty when it has kExtensionBytes characters or more. Returns the number of masks.
    static constexpr int kFilterBytes = 256;
    static constexpr int kExtensionBytes = 16;
    static int FileFilter(const char* extensions, char (&filter)[kFilterBytes],
                          char (&defaultExtension)[kExtensionBytes]);

protected:
    // An open box closes without taking its text; an open window takes the new size.
    void ScaleChanged() override;

private:
    friend struct IGraphicsWinProcs;

    void CloseTextEntry(bool commit);
    // Drops what belongs to the open window as it goes: the text entry, the tooltip, a hidden
    // pointer, the pictures made for its scale.
    void ReleaseWindowParts();
    void TextEntryStep();
    void TimerStep();
    void ShowTooltip(bool show);
    // Fills the part of the window beyond the editor's size, if the host made it larger.
    void FillBeyondEditor(HDC__* dc);

    HWND__* window = nullptr;
    HWND__* entryWindow = nullptr;
    HWND__* tooltipWindow = nullptr;
    IControl* entryControl = nullptr;
    IPlugParameter* entryParam = nullptr;
    std::intptr_t entryPreviousProc = 0; // the box's own WNDPROC, restored when it closes
    int entryState = kEntryIdle;
    HFONT__* entryFont = nullptr; // owned while the box is open
    bool tooltipShown = false;
    int tooltipIdx = -1;
    unsigned long customColours[16] = {}; // the colour dialog's COLORREFs
    HWND__* parentWindow = nullptr;
    HWND__* mainWindow = nullptr;
    std::string mainWindowClass; // at most 127 characters
};
