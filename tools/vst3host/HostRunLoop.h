#pragma once
#include "HostObject.h"
#include "vst3/api/IRunLoop.h"

#include <chrono>
#include <vector>

namespace vst3host
{
// A Linux host's run loop for editors, driven by the caller instead of a GUI toolkit: it keeps
// the event handlers and timers a plug-in registers (with a reference each, until unregistered)
// and calls them when the caller runs it. Nothing runs by itself and no thread is started, so a
// test decides exactly when the plug-in's timer ticks and when its file descriptors are read.
// [one thread: the host's UI thread]
class HostRunLoop : public HostObject<Steinberg::Linux::IRunLoop>
{
public:
    using Clock = std::chrono::steady_clock;

    // Null handlers and negative descriptors or zero intervals are refused (kInvalidArgument);
    // a handler registered twice is refused (kResultFalse).
    Steinberg::tresult PLUGIN_API registerEventHandler(
        Steinberg::Linux::IEventHandler* handler, Steinberg::Linux::FileDescriptor fd) override;
    // kResultFalse for a handler that is not registered.
    Steinberg::tresult PLUGIN_API
    unregisterEventHandler(Steinberg::Linux::IEventHandler* handler) override;
    Steinberg::tresult PLUGIN_API
    registerTimer(Steinberg::Linux::ITimerHandler* handler,
                  Steinberg::Linux::TimerInterval milliseconds) override;
    Steinberg::tresult PLUGIN_API
    unregisterTimer(Steinberg::Linux::ITimerHandler* handler) override;

    int EventHandlerCount() const { return static_cast<int>(events.size()); }
    int TimerCount() const { return static_cast<int>(timers.size()); }
    // The descriptor of event handler k and the interval of timer k, in registration order.
    Steinberg::Linux::FileDescriptor EventDescriptor(int k) const { return events[k].fd; }
    Steinberg::Linux::TimerInterval TimerMilliseconds(int k) const { return timers[k].interval; }

    // Waits up to `timeout` for a registered descriptor to become readable and calls the handler
    // of every readable one; true when one was called.
    bool DispatchEvents(std::chrono::milliseconds timeout);
    // Calls every registered timer once, now, whatever its interval: one tick of the plug-in.
    void FireTimers();
    // Runs as a host would for `duration`: descriptors as they become readable, each timer when
    // its interval has passed.
    void Run(std::chrono::milliseconds duration);

protected:
    // Releases what is still registered.
    ~HostRunLoop() override;

private:
    struct EventEntry
    {
        Steinberg::Linux::IEventHandler* handler;
        Steinberg::Linux::FileDescriptor fd;
    };
    struct TimerEntry
    {
        Steinberg::Linux::ITimerHandler* handler;
        Steinberg::Linux::TimerInterval interval;
        Clock::time_point due;
    };

    bool IsRegistered(const Steinberg::Linux::IEventHandler* handler) const;
    bool IsRegistered(const Steinberg::Linux::ITimerHandler* handler) const;

    std::vector<EventEntry> events;
    std::vector<TimerEntry> timers;
};
} // namespace vst3host
