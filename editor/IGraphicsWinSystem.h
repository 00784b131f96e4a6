#pragma once
// What the editor window's source files share on Win32: the system headers and the window
// procedures. Each of those files includes this after every header of ours.
#include "editor/IColorArgb.h"

// <windows.h> comes first.
// clang-format off
#include <windows.h>
#include <windowsx.h>
#include <commctrl.h>
#include <commdlg.h>
#include <shellapi.h>
#include <shlobj.h>
#include <wininet.h>
// clang-format on

class IGraphicsWin;

// The module instance the editor keeps (IGraphics::ModuleInstance) as the system's handle.
inline HINSTANCE Instance(void* module)
{
    return static_cast<HINSTANCE>(module);
}

inline COLORREF ColourRef(const IColorArgb& c)
{
    return RGB(c.r & 0xFF, c.g & 0xFF, c.b & 0xFF);
}

// The window procedures of the editor window and of its text-entry box.
struct IGraphicsWinProcs
{
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK TextEntryProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static LRESULT Message(IGraphicsWin& g, HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
    static void MouseMove(IGraphicsWin& g, HWND hwnd, WPARAM wParam, int x, int y);
};
