// clap.gui of the binding, and on Linux the host's fd and timer support as the editor's run loop.
#include "clap/IPlugCLAP.h"
#include "framework/IEditorRunLoop.h"

#include <cmath>
#include <cstring>

namespace
{
#if defined(_WIN32)
const char* const kNativeApi = CLAP_WINDOW_API_WIN32;
#else
const char* const kNativeApi = CLAP_WINDOW_API_X11;
#endif

bool IsNativeApi(const char* api)
{
    return api != nullptr && std::strcmp(api, kNativeApi) == 0;
}
} // namespace

// The host's posix-fd-support and timer-support as the editor's IEditorRunLoop: Start registers
// the descriptor for reading and one timer, Stop unregisters both; the binding hands the host's
// on_fd and on_timer calls on (Dispatch*), which reach the handler only while started and only
// for what was registered. Borrows the host's structs, which live until after destroy.
class ClapHostRunLoop final : public IEditorRunLoop
{
public:
    ClapHostRunLoop(const clap_host_t* clapHost, const clap_host_posix_fd_support_t* fdSupport,
                    const clap_host_timer_support_t* timerSupport)
        : host(clapHost), fds(fdSupport), timers(timerSupport)
    {
    }
    ~ClapHostRunLoop() override { Stop(); }

    bool Start(IHandler& target, int descriptor, int intervalMs) override
    {
        Stop();
        if (!fds->register_fd(host, descriptor, CLAP_POSIX_FD_READ | CLAP_POSIX_FD_ERROR))
            return false;
        clap_id id = CLAP_INVALID_ID;
        const auto period = static_cast<std::uint32_t>(intervalMs < 1 ? 1 : intervalMs);
        if (!timers->register_timer(host, period, &id))
        {
            fds->unregister_fd(host, descriptor);
            return false;
        }
        handler = &target;
        fd = descriptor;
        timerId = id;
        return true;
    }

    void Stop() override
    {
        if (handler == nullptr)
            return;
        handler = nullptr;
        fds->unregister_fd(host, fd);
        timers->unregister_timer(host, timerId);
    }

    void DispatchFd(int descriptor)
    {
        if (handler != nullptr && descriptor == fd)
            handler->OnDescriptorReadable();
    }
    void DispatchTimer(clap_id id)
    {
        if (handler != nullptr && id == timerId)
            handler->OnTimer();
    }

private:
    const clap_host_t* host;
    const clap_host_posix_fd_support_t* fds;
    const clap_host_timer_support_t* timers;
    IHandler* handler = nullptr; // set while started
    int fd = -1;
    clap_id timerId = CLAP_INVALID_ID;
};

bool IPlugCLAP::GuiIsApiSupported(const char* api, bool isFloating)
{
    CheckThread(Role::kMain, "gui is_api_supported");
    return Editor() != nullptr && !isFloating && IsNativeApi(api);
}

bool IPlugCLAP::GuiGetPreferredApi(const char** api, bool* isFloating)
{
    CheckThread(Role::kMain, "gui get_preferred_api");
    if (Editor() == nullptr || api == nullptr || isFloating == nullptr)
        return false;
    *api = kNativeApi;
    *isFloating = false;
    return true;
}

bool IPlugCLAP::GuiCreate(const char* api, bool isFloating)
{
    CheckThread(Role::kMain, "gui create");
    if (guiCreated || !GuiIsApiSupported(api, isFloating))
        return false;
    Editor()->ResetScaleFactor();
    guiCreated = true;
    return true;
}

void IPlugCLAP::GuiDestroy()
{
    if (!guiCreated)
        return;
    CheckThread(Role::kMain, "gui destroy");
    if (guiOpen)
    {
        EditorClosed();
        Editor()->CloseWindow();
        guiOpen = false;
    }
    guiRunLoop.reset();
    guiCreated = false;
    // A knob held while the host closes the editor gets no release: its gesture ends here.
    for (int i = 0; i < ParamCount(); ++i)
        NotifyHostEditEnd(i);
}

bool IPlugCLAP::GuiSetScale(double scale)
{
    CheckThread(Role::kMain, "gui set_scale");
    IEditor* view = Editor();
    if (!guiCreated || view == nullptr || !view->SetScaleFactor(scale))
        return false;
    if (guiOpen)
        EditorSizeChanged(view->WindowWidth(), view->WindowHeight());
    return true;
}

bool IPlugCLAP::GuiGetSize(std::uint32_t* width, std::uint32_t* height)
{
    CheckThread(Role::kMain, "gui get_size");
    IEditor* view = Editor();
    if (!guiCreated || view == nullptr || width == nullptr || height == nullptr)
        return false;
    *width = static_cast<std::uint32_t>(view->WindowWidth());
    *height = static_cast<std::uint32_t>(view->WindowHeight());
    return true;
}

bool IPlugCLAP::GuiAdjustSize(std::uint32_t* width, std::uint32_t* height)
{
    return GuiGetSize(width, height);
}

bool IPlugCLAP::GuiSetSize(std::uint32_t width, std::uint32_t height)
{
    std::uint32_t w = 0;
    std::uint32_t h = 0;
    return GuiGetSize(&w, &h) && w == width && h == height;
}

bool IPlugCLAP::GuiSetParent(const clap_window_t* window)
{
    CheckThread(Role::kMain, "gui set_parent");
    IEditor* view = Editor();
    if (!guiCreated || guiOpen || view == nullptr || window == nullptr || !IsNativeApi(window->api))
        return false;
#if defined(_WIN32)
    if (view->OpenWindow(window->win32) == nullptr)
        return false;
#else
    // Linux has no GUI loop of its own: without the host's the editor could never draw.
    if (hostFd == nullptr || hostTimer == nullptr)
        return false;
    guiRunLoop = std::make_shared<ClapHostRunLoop>(host, hostFd, hostTimer);
    view->SetHostRunLoop(guiRunLoop);
    void* const opened = view->OpenWindow(reinterpret_cast<void*>(window->x11));
    view->SetHostRunLoop(nullptr); // an open window keeps a share of its own
    if (opened == nullptr)
    {
        guiRunLoop.reset();
        return false;
    }
#endif
    guiOpen = true;
    EditorOpened();
    return true;
}

void IPlugCLAP::OnFd(int fd, clap_posix_fd_flags_t)
{
    CheckThread(Role::kMain, "on_fd");
    if (guiRunLoop)
        guiRunLoop->DispatchFd(fd);
}

void IPlugCLAP::OnTimer(clap_id timerId)
{
    CheckThread(Role::kMain, "on_timer");
    if (guiRunLoop)
        guiRunLoop->DispatchTimer(timerId);
}
