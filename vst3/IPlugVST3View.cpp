#include "vst3/IPlugVST3View.h"

#include "framework/IEditorRunLoop.h"
#include "vst3/IPlugVST3.h"
#include "vst3/api/IRunLoop.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <memory>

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

// The host's Linux run loop as the editor's IEditorRunLoop. Holds one reference to the host's
// loop for its life; what it registers there is a reference-counted client that forwards to the
// editor's handler until Stop (the loop may keep its reference a little longer).
class HostRunLoop final : public IEditorRunLoop
{
public:
    // Takes over the reference the caller holds on loop.
    explicit HostRunLoop(Linux::IRunLoop* loop) : hostLoop(loop) {}
    ~HostRunLoop() override
    {
        Stop();
        hostLoop->release();
    }

    bool Start(IHandler& handler, int descriptor, int intervalMs) override
    {
        Stop();
        client = new Client(handler);
        const auto interval = static_cast<Linux::TimerInterval>(intervalMs < 1 ? 1 : intervalMs);
        const bool events = hostLoop->registerEventHandler(client, descriptor) == kResultOk;
        const bool timer = events && hostLoop->registerTimer(client, interval) == kResultOk;
        if (!timer)
        {
            if (events)
                hostLoop->unregisterEventHandler(client);
            Drop();
        }
        return timer;
    }

    void Stop() override
    {
        if (client == nullptr)
            return;
        hostLoop->unregisterEventHandler(client);
        hostLoop->unregisterTimer(client);
        Drop();
    }

private:
    class Client : public Linux::IEventHandler, public Linux::ITimerHandler
    {
    public:
        explicit Client(IHandler& target) : handler(&target) {}

        tresult PLUGIN_API queryInterface(const TUID queried, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;
            *obj = nullptr;
            if (iidEqual(queried, FUnknown::iid) || iidEqual(queried, Linux::IEventHandler::iid))
                *obj = static_cast<Linux::IEventHandler*>(this);
            else if (iidEqual(queried, Linux::ITimerHandler::iid))
                *obj = static_cast<Linux::ITimerHandler*>(this);
            if (*obj == nullptr)
                return kNoInterface;
            addRef();
            return kResultOk;
        }
        uint32 PLUGIN_API addRef() override { return ++references; }
        uint32 PLUGIN_API release() override
        {
            const uint32 left = --references;
            if (left == 0)
                delete this;
            return left;
        }
        void PLUGIN_API onFDIsSet(Linux::FileDescriptor) override
        {
            if (handler != nullptr)
                handler->OnDescriptorReadable();
        }
        void PLUGIN_API onTimer() override
        {
            if (handler != nullptr)
                handler->OnTimer();
        }

        IHandler* handler; // null once stopped

    private:
        virtual ~Client() = default;
        std::atomic<uint32> references{1};
    };

    // Forgets the client: it forwards nothing more, and goes with the loop's last reference.
    void Drop()
    {
        client->handler = nullptr;
        client->release();
        client = nullptr;
    }

    Linux::IRunLoop* hostLoop;
    Client* client = nullptr; // one reference while started
};

// Linux has no GUI loop of its own: the window's events and timer run on the host's run loop,
// which the frame offers. Without one the editor could never draw, so nothing is opened.
bool OpenOnHostRunLoop(IEditor& editor, IPlugFrame* frame, void* parent)
{
    void* found = nullptr;
    if (frame == nullptr || frame->queryInterface(Linux::IRunLoop::iid, &found) != kResultOk ||
        found == nullptr)
        return false;
    editor.SetHostRunLoop(std::make_shared<HostRunLoop>(static_cast<Linux::IRunLoop*>(found)));
    void* const window = editor.OpenWindow(parent);
    editor.SetHostRunLoop(nullptr); // an open window keeps a share of its own
    return window != nullptr;
}
#else
constexpr FIDString kNativePlatformType = kPlatformTypeHWND;
#endif
} // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3& owner) : plug(owner)
{
    plug.addRef();
    if (IEditor* editor = plug.Editor(); editor != nullptr && plug.ViewCount() == 0)
        editor->ResetScaleFactor();
    plug.AddView(this);
}

tresult PLUGIN_API IPlugVST3View::queryInterface(const TUID _iid, void** obj)
{
    if (answerInterface<IPlugViewContentScaleSupport>(this, _iid, obj))
        return kResultOk;
    return CPluginView::queryInterface(_iid, obj);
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
    plug.ApplyLoadedEditorSize();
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
    scalePending = false;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
    const IEditor* editor = plug.Editor();
    if (editor == nullptr)
        return kResultFalse;
    if (size == nullptr)
        return kInvalidArgument;
    if (!open)
        plug.ApplyLoadedEditorSize(); // a project's size (while open, the editor's tick takes it)
    *size =
        scalePending ? pendingSize : ViewRect{0, 0, editor->WindowWidth(), editor->WindowHeight()};
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::onSize(ViewRect* newSize)
{
    CPluginView::onSize(newSize);
    IEditor* editor = plug.Editor();
    if (newSize == nullptr || editor == nullptr)
        return kResultTrue;
    const int w = newSize->getWidth();
    const int h = newSize->getHeight();
    if (scalePending)
    {
        if (w == pendingSize.getWidth() && h == pendingSize.getHeight())
        {
            scalePending = false;
            editor->SetScaleFactor(pendingScale);
        }
        return kResultTrue;
    }
    // The answer to the editor's own request (a display scale it found, a new layout) is the
    // size it has already; another size the editor can take (checkSizeConstraint's answer) the
    // host chose for the user. A size it can't take is the host's own layout (a toolbar beside
    // the editor): the window fills what lies beyond the editor.
    int allowedWidth = w;
    int allowedHeight = h;
    if (open && (w != editor->WindowWidth() || h != editor->WindowHeight()) &&
        editor->ConstrainSize(allowedWidth, allowedHeight) && allowedWidth == w &&
        allowedHeight == h)
        editor->SetUserSize(w, h);
    return kResultTrue;
}

tresult PLUGIN_API IPlugVST3View::canResize()
{
    const IEditor* editor = plug.Editor();
    int w = 0;
    int h = 0;
    return editor != nullptr && editor->ConstrainSize(w, h) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::checkSizeConstraint(ViewRect* asked)
{
    if (asked == nullptr)
        return kInvalidArgument;
    const IEditor* editor = plug.Editor();
    int w = asked->getWidth();
    int h = asked->getHeight();
    if (editor == nullptr || !editor->ConstrainSize(w, h))
        return kResultFalse;
    asked->right = asked->left + w;
    asked->bottom = asked->top + h;
    return kResultTrue;
}

tresult PLUGIN_API IPlugVST3View::setContentScaleFactor(ScaleFactor factor)
{
    IEditor* editor = plug.Editor();
    const double f = factor;
    if (editor == nullptr || !std::isfinite(f) || f < 1.0 || f > 4.0)
        return kResultFalse;
    int userWidth = 0;
    int userHeight = 0;
    // The user's size stays: the editor only notes the host's factor.
    if (!open || plugFrame == nullptr || editor->UserSize(userWidth, userHeight))
        return editor->SetScaleFactor(f) ? kResultOk : kResultFalse;
    const auto scaled = [f](int size) { return static_cast<int32>(std::lround(size * f)); };
    const ViewRect wanted{0, 0, scaled(editor->Width()), scaled(editor->Height())};
    if (!scalePending && f == editor->ScaleFactor())
        return editor->SetScaleFactor(f) ? kResultOk : kResultFalse;
    pendingScale = f;
    pendingSize = wanted;
    scalePending = true;
    // Hosts answer with onSize, often before resizeView returns.
    ViewRect asked = wanted;
    const tresult answer = plugFrame->resizeView(this, &asked);
    if (answer != kResultOk && answer != kResultTrue)
    {
        scalePending = false;
        return kResultFalse;
    }
    return kResultOk;
}

bool IPlugVST3View::RequestSize(int width, int height)
{
    if (!open || plugFrame == nullptr || scalePending)
        return false;
    ViewRect asked{0, 0, width, height};
    const tresult answer = plugFrame->resizeView(this, &asked);
    return answer == kResultOk || answer == kResultTrue;
}
