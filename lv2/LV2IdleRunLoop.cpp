#include "lv2/LV2IdleRunLoop.h"

#include <poll.h>

bool LV2IdleRunLoop::Start(IHandler& handler, int descriptor, int intervalMs)
{
    Stop();
    if (descriptor < 0)
        return false;
    target = &handler;
    fd = descriptor;
    period = std::chrono::milliseconds(intervalMs < 1 ? 1 : intervalMs);
    lastTick = std::chrono::steady_clock::now();
    return true;
}

void LV2IdleRunLoop::Stop()
{
    target = nullptr;
    fd = -1;
}

void LV2IdleRunLoop::Idle()
{
    if (target == nullptr)
        return;
    pollfd entry = {fd, POLLIN, 0};
    if (poll(&entry, 1, 0) > 0 && (entry.revents & (POLLIN | POLLHUP | POLLERR)) != 0)
        target->OnDescriptorReadable();
    if (target == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - lastTick >= period)
    {
        // Keeps the period on average when the host idles at a rate that is no multiple of it;
        // a loop fallen behind by more than a period starts again from now.
        lastTick = now - lastTick >= 2 * period ? now : lastTick + period;
        // Events the window system read into its own queue while drawing go with the tick.
        target->OnDescriptorReadable();
        if (target != nullptr)
            target->OnTimer();
    }
}
