#pragma once
// A host's side of the editor window for the Win32 window tests: a top-level window of the
// test's own class that the editor opens in, the built module's effect with a view attached to
// that window, messages sent the way the system sends them, and counters for what a host would
// see leak (windows, GDI objects, the editor's window class).
#include "vst3/api/IPlugView.h"
#include "vst3host/HostPlugFrame.h"
#include "vst3host/InterfacePtr.h"
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>

// A visible top-level window that records the keys it is sent.
class TestHostWindow
{
public:
    TestHostWindow(int width = 400, int height = 140);
    ~TestHostWindow();
    TestHostWindow(const TestHostWindow&) = delete;
    TestHostWindow& operator=(const TestHostWindow&) = delete;

    HWND Handle() const { return window; }
    // The editor window inside it (class "IPlugWndClass"), or null.
    HWND Editor() const;
    // Destroys the window now, as a host closing its window without removing the view does.
    void Destroy();
    // WM_KEYDOWN virtual keys received, in order.
    const std::vector<WPARAM>& Keys() const { return keys; }

private:
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND window = nullptr;
    std::vector<WPARAM> keys;
};

// The module's effect, initialised, with one view of its editor in a frame of the host's (which
// answers resizeView with onSize); Attach opens it in a host window.
class EditorSession
{
public:
    explicit EditorSession(std::shared_ptr<vst3host::Vst3Module> module);
    ~EditorSession();
    EditorSession(const EditorSession&) = delete;
    EditorSession& operator=(const EditorSession&) = delete;

    bool Ready() const { return plugin && view != nullptr; }
    vst3host::Vst3Plugin& Plugin() { return *plugin; }
    Steinberg::IPlugView* View() const { return view; }
    vst3host::HostPlugFrame& Frame() { return *frame; }
    // setContentScaleFactor on the view; kNoInterface when it has no such interface.
    Steinberg::tresult SetScale(float factor);
    // attached(host, "HWND"): the editor window, or null.
    HWND Attach(const TestHostWindow& host);
    void Remove();

private:
    std::unique_ptr<vst3host::Vst3Plugin> plugin;
    Steinberg::IPlugView* view = nullptr;
    vst3host::InterfacePtr<vst3host::HostPlugFrame> frame;
    bool attached = false;
};

// The module through its bundle beside the test program.
std::shared_ptr<vst3host::Vst3Module> LoadEditorModule();

// Handles every message waiting for this thread (paints, timer ticks).
void PumpMessages();
// SendMessage with a mouse position in lParam.
LRESULT SendMouse(HWND window, UINT msg, WPARAM keys, int x, int y);
// A wheel turn of notches × 120 over client point (x, y) of window (the message carries screen
// coordinates).
LRESULT SendWheel(HWND window, int notches, int x, int y);

// The window's pixels as 0xRRGGBB, row after row, read from its device context.
std::vector<std::uint32_t> CapturePixels(HWND window, int width, int height);

// Windows of this thread, top-level and children.
int ThreadWindowCount();
// GDI objects of this process.
int GdiObjectCount();
// Whether the class is registered for the instance.
bool ClassRegistered(HINSTANCE instance, const char* name);
