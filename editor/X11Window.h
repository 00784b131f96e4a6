#pragma once
#include "editor/lice/LICE_IBitmap.h"

struct _XDisplay;

// One editor window embedded in a host's X11 window, on an X connection of its own: opening
// makes the connection and a child window carrying _XEMBED_INFO, closing drops the connection,
// which takes every server resource of the window with it. The window uses its parent's visual,
// so the host's colour depth is the window's; pixels are copied from 32-bit B, G, R, A bitmaps.
//
// Xlib reports protocol errors through one process-wide handler whose default ends the process.
// Every Xlib call of this class (and of its users, through ErrorTrap) runs inside a trap that
// catches the errors of this connection only, so a window the host destroyed before removing the
// view gives a failed call instead of a dead host. A broken connection (the server went away)
// would end the process the same way: the trap also holds off Xlib's I/O error handler for its
// connection, and the connection's exit handler only marks the window lost, after which its
// calls do nothing and its user closes it. [the host's UI thread]
class X11Window
{
public:
    X11Window() = default;
    ~X11Window();
    X11Window(const X11Window&) = delete;
    X11Window& operator=(const X11Window&) = delete;

    // Fills [left, right) × [top, bottom), cut to the bitmap, with one pixel value: the plain
    // shapes of the editor's own text entry and popup menus.
    static void FillRect(LICE_IBitmap& bitmap, int left, int top, int right, int bottom,
                         LICE_pixel pixel);

    // Opens the connection (the DISPLAY of the environment) and maps a width × height child of
    // `parent` at (0, 0). False, with nothing left open, when the display can't be reached, the
    // parent doesn't exist or its visual can't be drawn. An open window is closed first.
    bool Open(unsigned long parent, int width, int height);
    // Closes the connection; nothing happens when closed.
    void Close();
    bool IsOpen() const { return display != nullptr; }
    // The connection broke; only Close is left to do.
    bool Lost() const { return lost; }

    // The connection (borrowed; null while closed), its file descriptor (−1 while closed), the
    // window's id (0 while closed) and the parent given to Open.
    _XDisplay* Connection() const { return display; }
    int Descriptor() const;
    unsigned long Handle() const { return window; }
    unsigned long Parent() const { return parent; }

    // Copies `area` of `bitmap` (clipped to both) to the same position of `target`, a window of
    // this connection with the same visual (0: the editor window). False when closed or nothing
    // was copied.
    bool Put(LICE_IBitmap& bitmap, const LICE_Rect& area, unsigned long target = 0);
    // Fills `area` of the editor window with one colour (B, G, R, A); false when closed or empty.
    bool Fill(const LICE_Rect& area, LICE_pixel pixel);
    // A top-level override-redirect window of the same visual at (x, y) of the screen, for menus
    // that must lie above the host's windows; 0 when it can't be made. Destroyed by the caller
    // (or with the connection).
    unsigned long CreatePopup(int x, int y, int width, int height);
    void DestroyPopup(unsigned long popup);
    // Gives the editor window a new size (its position stays); false when closed or refused.
    bool SetSize(int width, int height);
    // Screen position of a point of the editor window.
    bool ToScreen(int x, int y, int& screenX, int& screenY) const;

    // Catches the X errors of one connection while it lives (see above) and waits for the
    // server's answers to everything sent before it ends (no wait when all is answered). Other
    // connections' errors go to the handler that was installed before.
    class ErrorTrap
    {
    public:
        explicit ErrorTrap(_XDisplay* trapped);
        ~ErrorTrap();
        ErrorTrap(const ErrorTrap&) = delete;
        ErrorTrap& operator=(const ErrorTrap&) = delete;
        // Whether an error of the connection arrived so far (after a round trip to the server).
        bool Failed();
        // The connection was closed meanwhile: nothing more is sent to it (its errors and
        // breaking, while it closes, are still caught).
        void Forget() { connected = false; }
        // [Xlib's error callback] Marks the innermost trap of the error's connection; errors of
        // other connections go to the handler that was installed before the outermost trap.
        static int Handle(_XDisplay* errorDisplay, void* error);
        // [Xlib's I/O error callback] Returns quietly for a trapped connection (its exit handler
        // then decides); other connections go to the handler installed before the outermost trap.
        static int HandleBroken(_XDisplay* brokenDisplay);
        // A connection is about to close: the traps on it send nothing more.
        static void ForgetConnection(_XDisplay* closing);

    private:
        // Put with the area placed offset by (offsetX, offsetY) in the target.
        bool PutAt(LICE_IBitmap& bitmap, const LICE_Rect& area, int offsetX, int offsetY,
                   unsigned long target);
        _XDisplay* display;
        ErrorTrap* outer;
        int (*previous)(_XDisplay*, void*);
        int (*previousBroken)(_XDisplay*);
        bool failed = false;
        bool connected;
    };

private:
    // Put with the area placed offset by (offsetX, offsetY) in the target.
    bool PutAt(LICE_IBitmap& bitmap, const LICE_Rect& area, int offsetX, int offsetY,
               unsigned long target);
    _XDisplay* display = nullptr;
    bool lost = false;
    unsigned long window = 0;
    unsigned long parent = 0;
    void* visual = nullptr; // the parent's Visual*
    int depth = 0;
    unsigned long colormap = 0; // the parent's
    void* gc = nullptr;         // GC
};
