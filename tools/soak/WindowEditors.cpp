// The editors' side of the soak on Windows: each instance's editor in its real window, attached
// through the view to a host window of the soak's own, and fed real messages as the system sends
// them: mouse moves, presses and releases of all three buttons, double clicks, wheel turns, keys,
// context-menu requests, and typing into the value box (committed with Enter at the editor's
// next timer tick, or cancelled by a click, the wheel or the focus going elsewhere). The
// editors' own timers and paints run from this thread's message loop.
#include "Soak.h"
#include "tools/common/GdiObjects.h"

#include <iterator>
#include <memory>
#include <string>
#include <vector>
#include <windows.h>
#include <windowsx.h>

namespace soak
{
namespace
{
const char kHostClass[] = "ZarvoSoakHostWindow";
const char* const kTexts[] = {"-6",  "0", "100", "-40", "12.5", "1e308", "-1e308", "nan",
                              "inf", "",  "abc", "-0",  "5dB",  "99999", "-",      "+3"};

// Where the limiter's knobs and their value texts lie in its editor (369 × 100).
const RECT kControls[] = {{25, 26, 68, 90},
                          {94, 26, 137, 90},
                          {163, 26, 206, 90},
                          {232, 26, 275, 69},
                          {301, 26, 344, 90}};

struct Editor
{
    Instance* instance = nullptr;
    HWND host = nullptr;
    Steinberg::IPlugView* view = nullptr; // one reference while open
    HWND window = nullptr;                // the editor's, while open
    int x = 0;
    int y = 0;
    bool left = false;
    bool right = false;
    bool middle = false;
};

void Pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
    {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

BOOL CALLBACK CountChild(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

BOOL CALLBACK CountOwnWindow(HWND window, LPARAM count)
{
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == GetCurrentProcessId())
    {
        ++*reinterpret_cast<int*>(count);
        EnumChildWindows(window, &CountChild, count);
    }
    return TRUE;
}

int UserObjects()
{
    // Where the system does not tell (Wine), the process's windows, top-level and children.
    const DWORD reported = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    if (reported != 0)
        return static_cast<int>(reported);
    int count = 0;
    EnumWindows(&CountOwnWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}

class WindowEditors : public EditorDriver
{
public:
    void Run(Soak& soak) override;

private:
    // [main-thread lock held]
    void Open(Editor& editor, Soak& soak);
    void Close(Editor& editor, Soak& soak);
    bool Use(Editor& editor);
    WPARAM Buttons(const Editor& editor, bool shift, bool control) const;
    void Post(const Editor& editor, UINT message, WPARAM wParam) const;

    SceneRandom random{0};
};

// A popup menu the input opened (the ceiling's modes) runs its own modal loop on this thread,
// which still dispatches timers: this one closes it, as a click beside it would.
void CALLBACK CloseMenus(HWND, UINT, UINT_PTR, DWORD)
{
    EndMenu();
}

void WindowEditors::Run(Soak& soak)
{
    random = SceneRandom(soak.Seed() ^ 0x57494E444F57ull);
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSA hostClass{};
    hostClass.lpfnWndProc = &DefWindowProcA;
    hostClass.hInstance = instance;
    hostClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    hostClass.lpszClassName = kHostClass;
    RegisterClassA(&hostClass);
    std::vector<Editor> editors;
    for (const std::unique_ptr<Instance>& owner : soak.Instances())
    {
        Editor editor;
        editor.instance = owner.get();
        // The reference's window lies far from the others and from the pointer.
        const int i = owner->index;
        const int left = owner->reference ? 1150 : 10 + ((i - 1) % 3) * 420;
        const int top = owner->reference ? 1000 : 10 + ((i - 1) / 3) * 150;
        editor.host = CreateWindowExA(0, kHostClass, "zarvo-soak host", WS_POPUP, left, top, 400,
                                      130, nullptr, nullptr, instance, nullptr);
        // Shown without activation: Wine then leaves the window to no window manager.
        ShowWindow(editor.host, SW_SHOWNOACTIVATE);
        editors.push_back(editor);
    }
    const UINT_PTR menuTimer = SetTimer(nullptr, 0, 50, &CloseMenus);
    Pump();
    while (!soak.Stopping() || soak.CheckpointWanted())
    {
        // Every message this thread handles (the editors' timers and text commits among them)
        // is a main-thread call for the plug-ins.
        std::unique_lock<std::mutex> guard(soak.MainThread());
        Pump();
        if (soak.CheckpointWanted())
        {
            for (Editor& editor : editors)
                Close(editor, soak);
            Pump();
            const GdiObjectCounts gdi = CountGdiObjects();
            soak.CheckpointDone(GuiCounts{gdi.total - gdi.windowDcs, gdi.windowDcs, UserObjects()});
            continue;
        }
        Editor& editor =
            editors[static_cast<std::size_t>(random.Below(static_cast<int>(editors.size())))];
        const EditorTurn turn =
            NextEditorTurn(random, editor.view != nullptr, editor.instance->reference);
        if (turn.kind == EditorTurn::kOpen)
            Open(editor, soak);
        else if (turn.kind == EditorTurn::kClose)
            Close(editor, soak);
        for (int e = 0; e < turn.events; ++e)
        {
            if (Use(editor))
                ++soak.Counts().inputs;
        }
        if (turn.events > 0)
        {
            Pump();
            if (!editor.left && !editor.right && !editor.middle)
                editor.instance->checker->ExpectNoOpenGesture("once every mouse button was up");
        }
        guard.unlock();
        // Time for the editors' timers to tick now and then.
        if (random.Chance(0.05))
            Sleep(1);
    }
    std::lock_guard<std::mutex> guard(soak.MainThread());
    for (Editor& editor : editors)
    {
        Close(editor, soak);
        DestroyWindow(editor.host);
    }
    KillTimer(nullptr, menuTimer);
    Pump();
    UnregisterClassA(kHostClass, instance);
}

void WindowEditors::Open(Editor& editor, Soak& soak)
{
    editor.view = editor.instance->plugin->Controller()->createView("editor");
    if (editor.view == nullptr)
        return;
    if (editor.view->attached(editor.host, Steinberg::kPlatformTypeHWND) != Steinberg::kResultOk)
    {
        soak.Faults().Add("instance " + std::to_string(editor.instance->index) +
                          ": the view did not attach");
        editor.view->release();
        editor.view = nullptr;
        return;
    }
    editor.window = FindWindowExA(editor.host, nullptr, "IPlugWndClass", nullptr);
}

void WindowEditors::Close(Editor& editor, Soak& soak)
{
    if (editor.view == nullptr)
        return;
    editor.view->removed();
    editor.view->release();
    editor.view = nullptr;
    editor.window = nullptr;
    Pump();
    editor.left = editor.right = editor.middle = false;
    editor.instance->checker->ExpectNoOpenGesture("when the view was removed");
    ++soak.Counts().editorCycles;
}

bool WindowEditors::Use(Editor& editor)
{
    if (editor.window == nullptr || !IsWindow(editor.window))
        return false;
    const bool shift = random.Chance(0.1);
    const bool control = random.Chance(0.1);
    const HWND box = FindWindowExA(editor.window, nullptr, "EDIT", nullptr);
    const int roll = random.Below(100);
    if (box != nullptr && roll < 30)
    {
        // The value box is open: type into it and take the text with Enter, or move the focus.
        const char* text = kTexts[random.Below(static_cast<int>(std::size(kTexts)))];
        for (const char* c = text; *c != 0; ++c)
            SendMessageA(box, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 1);
        if (random.Chance(0.8))
            SendMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
        else
            SetFocus(editor.host);
        return true;
    }
    if (roll < 50 || (roll < 62 && !editor.left && !editor.right && !editor.middle))
    {
        // A press on a control (its knob or its value text), else anywhere around the editor.
        editor.x = random.Below(389) - 10;
        editor.y = random.Below(120) - 10;
        if (random.Chance(0.8))
        {
            const RECT& area = kControls[random.Below(static_cast<int>(std::size(kControls)))];
            editor.x = area.left + random.Below(area.right - area.left);
            editor.y = area.top + random.Below(area.bottom - area.top);
        }
        const int which = random.Below(10);
        bool& button = which < 7 ? editor.left : (which < 9 ? editor.right : editor.middle);
        if (button)
            return false;
        button = true;
        const UINT message =
            which < 7 ? WM_LBUTTONDOWN : (which < 9 ? WM_RBUTTONDOWN : WM_MBUTTONDOWN);
        Post(editor, message, Buttons(editor, shift, control));
        return true;
    }
    if (roll < 62)
    {
        UINT message = 0;
        if (editor.left)
        {
            editor.left = false;
            message = WM_LBUTTONUP;
        }
        else if (editor.right)
        {
            editor.right = false;
            message = WM_RBUTTONUP;
        }
        else
        {
            editor.middle = false;
            message = WM_MBUTTONUP;
        }
        Post(editor, message, Buttons(editor, shift, control));
        return true;
    }
    if (roll < 80)
    {
        editor.x += random.Below(41) - 20;
        editor.y += random.Below(41) - 20;
        Post(editor, WM_MOUSEMOVE, Buttons(editor, shift, control));
        return true;
    }
    if (roll < 84)
    {
        if (editor.left)
            return false;
        editor.left = true;
        Post(editor, WM_LBUTTONDBLCLK, Buttons(editor, shift, control));
        return true;
    }
    if (roll < 91)
    {
        POINT screen{editor.x, editor.y};
        ClientToScreen(editor.window, &screen);
        const int notches = random.Below(7) - 3;
        const auto delta = static_cast<WORD>(static_cast<short>(notches * WHEEL_DELTA));
        PostMessageA(editor.window, WM_MOUSEWHEEL,
                     MAKEWPARAM(static_cast<WORD>(Buttons(editor, shift, control)), delta),
                     MAKELPARAM(screen.x, screen.y));
        return true;
    }
    if (roll < 97)
    {
        const WPARAM keys[] = {VK_UP, VK_DOWN, VK_LEFT, VK_RIGHT,  VK_SPACE,  'A',       'Z',
                               '0',   '9',     VK_F1,   VK_ESCAPE, VK_RETURN, VK_DELETE, VK_TAB};
        PostMessageA(editor.window, WM_KEYDOWN,
                     keys[random.Below(static_cast<int>(std::size(keys)))], 1);
        return true;
    }
    POINT screen{editor.x, editor.y};
    ClientToScreen(editor.window, &screen);
    PostMessageA(editor.window, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(editor.window),
                 MAKELPARAM(screen.x, screen.y));
    return true;
}

WPARAM WindowEditors::Buttons(const Editor& editor, bool shift, bool control) const
{
    return (editor.left ? MK_LBUTTON : 0) | (editor.right ? MK_RBUTTON : 0) |
           (editor.middle ? MK_MBUTTON : 0) | (shift ? MK_SHIFT : 0) | (control ? MK_CONTROL : 0);
}

void WindowEditors::Post(const Editor& editor, UINT message, WPARAM wParam) const
{
    PostMessageA(editor.window, message, wParam,
                 MAKELPARAM(static_cast<short>(editor.x), static_cast<short>(editor.y)));
}
} // namespace

std::unique_ptr<EditorDriver> MakeEditorDriver()
{
    return std::make_unique<WindowEditors>();
}
} // namespace soak
