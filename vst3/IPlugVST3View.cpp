#include "vst3/IPlugVST3View.h"

#include "vst3/IPlugVST3.h"
#include "vst3/api/IRunLoop.h"

#include <cstring>

using namespace Steinberg;

namespace
{
bool IsType(FIDString type, FIDString expected)
{
    return type != nullptr && std::strcmp(type, expected) == 0;
}

// The window system of this build: HWND on Windows, an X11 window id on Linux.
#if defined(__linux__)
constexpr FIDString kNativePlatformType = kPlatformTypeX11EmbedWindowID;

// Linux has no GUI loop of its own: the window's events and timer run on the host's run loop,
// which the frame offers. Without one the editor could never draw, so nothing is opened.
bool OpenOnHostRunLoop(IEditor& editor, IPlugFrame* frame, void* parent)
{
    void* found = nullptr;
    if (frame == nullptr || frame->queryInterface(Linux::IRunLoop::iid, &found) != kResultOk ||
        found == nullptr)
        return false;
    auto* const runLoop = static_cast<Linux::IRunLoop*>(found);
    editor.SetHostRunLoop(runLoop);
    void* const window = editor.OpenWindow(parent);
    editor.SetHostRunLoop(nullptr); // an open window keeps a reference of its own
    runLoop->release();
    return window != nullptr;
}
#else
constexpr FIDString kNativePlatformType = kPlatformTypeHWND;
#endif
} // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3& owner) : plug(owner)
{
    plug.addRef();
    plug.AddView(this);
}

IPlugVST3View::~IPlugVST3View()
{
    plug.RemoveView(this);
    plug.release();
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
    if (plug.Editor() == nullptr)
        return kResultFalse;
    return IsType(type, kNativePlatformType) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type)
{
    IEditor* editor = plug.Editor();
    if (editor == nullptr || open)
        return kResultFalse;
    // The parent is not kept as the view's system window.
    if (IsType(type, kNativePlatformType))
    {
#if defined(__linux__)
        if (!OpenOnHostRunLoop(*editor, plugFrame, parent))
            return kResultFalse;
#else
        // A window that could not be made is a failed attach, not an empty editor.
        if (editor->OpenWindow(parent) == nullptr)
            return kResultFalse;
#endif
    }
    open = true;
    plug.EditorOpened();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed()
{
    IEditor* editor = plug.Editor();
    if (editor != nullptr && open)
    {
        plug.EditorClosed();
        editor->CloseWindow();
    }
    open = false;
    // A knob held while the host closes the view gets no release: its gesture ends here, so
    // that the host never keeps a parameter touched (only open gestures are ended).
    if (editor != nullptr)
    {
        for (int i = 0; i < plug.ParamCount(); ++i)
            plug.NotifyHostEditEnd(i);
    }
    systemWindow = nullptr;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
    const IEditor* editor = plug.Editor();
    if (editor == nullptr)
        return kResultFalse;
    if (size == nullptr)
        return kInvalidArgument;
    *size = ViewRect{0, 0, editor->Width(), editor->Height()};
    return kResultOk;
}
