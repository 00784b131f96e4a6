/*
 * Keeps two lists, descriptors with their handlers and timers with their due times, and calls the
 * handlers from whichever method the caller runs. Registration takes a reference that
 * unregistering or the destructor gives back. Run repeats a wait followed by a pass over the due
 * timers, and uses DispatchEvents for the descriptors. Since a handler may change the lists during
 * its call, the loops walk a copy and check each entry against the live list first.
 */
#include "HostRunLoop.h"

#include <algorithm>
#include <poll.h>

using namespace Steinberg;
using namespace Steinberg::Linux;

namespace vst3host
{
namespace
{
// Drops the entry of `handler` and the reference it held; kResultFalse when there is none.
template <class Entry, class Handler>
tresult Unregister(std::vector<Entry>& entries, Handler* handler)
{
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [&](const Entry& e) { return e.handler == handler; });
    if (found == entries.end())
        return kResultFalse;
    entries.erase(found);
    // The entry is gone before release runs, so a handler destroyed by it is no longer listed.
    handler->release();
    return kResultOk;
}
} // namespace

tresult PLUGIN_API HostRunLoop::registerEventHandler(IEventHandler* handler, FileDescriptor fd)
{
    if (handler == nullptr || fd < 0)
        return kInvalidArgument;
    if (IsRegistered(handler))
        return kResultFalse;
    handler->addRef();
    events.push_back({handler, fd});
    return kResultOk;
}

tresult PLUGIN_API HostRunLoop::unregisterEventHandler(IEventHandler* handler)
{
    return Unregister(events, handler);
}

tresult PLUGIN_API HostRunLoop::registerTimer(ITimerHandler* handler, TimerInterval milliseconds)
{
    if (handler == nullptr || milliseconds == 0)
        return kInvalidArgument;
    if (IsRegistered(handler))
        return kResultFalse;
    handler->addRef();
    // The first tick comes one full interval after registration: a 20 ms timer registered at 100
    // ms is due at 120 ms.
    timers.push_back(
        {handler, milliseconds, Clock::now() + std::chrono::milliseconds(milliseconds)});
    return kResultOk;
}

tresult PLUGIN_API HostRunLoop::unregisterTimer(ITimerHandler* handler)
{
    return Unregister(timers, handler);
}

bool HostRunLoop::DispatchEvents(std::chrono::milliseconds timeout)
{
    std::vector<pollfd> fds;
    for (const EventEntry& e : events)
        fds.push_back({e.fd, POLLIN, 0});
    // poll answers 0 on a timeout and -1 on an error such as an interrupting signal; both count as
    // nothing called. Without descriptors this returns at once and does not use up the timeout.
    if (fds.empty() || poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0)
        return false;
    // A handler may unregister itself or others while it runs: each is looked up again and held
    // for its call.
    const std::vector<EventEntry> snapshot = events;
    bool called = false;
    for (std::size_t i = 0; i < fds.size(); ++i)
    {
        // poll reports POLLHUP and POLLERR without being asked for them; passing them on lets a
        // handler notice a closed or failed descriptor.
        if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0 ||
            !IsRegistered(snapshot[i].handler))
            continue;
        IEventHandler* handler = snapshot[i].handler;
        handler->addRef();
        handler->onFDIsSet(snapshot[i].fd);
        handler->release();
        called = true;
    }
    return called;
}

void HostRunLoop::FireTimers()
{
    // Due times are left as they are, so these extra ticks do not shift the schedule that Run
    // follows.
    const std::vector<TimerEntry> snapshot = timers;
    for (const TimerEntry& t : snapshot)
    {
        if (!IsRegistered(t.handler))
            continue;
        t.handler->addRef();
        t.handler->onTimer();
        t.handler->release();
    }
}

void HostRunLoop::Run(std::chrono::milliseconds duration)
{
    const Clock::time_point end = Clock::now() + duration;
    for (Clock::time_point now = Clock::now(); now < end; now = Clock::now())
    {
        // The wait ends at the earliest due timer or at `end`: with timers due in 30 and 12 ms and
        // 50 ms left to run, it is 12 ms.
        Clock::time_point wake = end;
        for (const TimerEntry& t : timers)
            wake = std::min(wake, t.due);
        // An overdue timer makes the difference negative, which poll would take as waiting without
        // limit, hence the clamp to zero.
        DispatchEvents(std::chrono::duration_cast<std::chrono::milliseconds>(
            std::max(wake - now, Clock::duration::zero())));
        if (events.empty())
        {
            // Nothing to wait on: sleep until the next timer.
            poll(nullptr, 0,
                 static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                      std::max(wake - Clock::now(), Clock::duration::zero()))
                                      .count()));
        }
        now = Clock::now();
        const std::vector<TimerEntry> snapshot = timers;
        for (const TimerEntry& t : snapshot)
        {
            const auto entry =
                std::find_if(timers.begin(), timers.end(),
                             [&](const TimerEntry& e) { return e.handler == t.handler; });
            if (entry == timers.end() || entry->due > now)
                continue;
            // Set before the call, because onTimer may change `timers` and leave `entry` dangling.
            // Counting from `now` drops missed ticks: a 10 ms timer served 35 ms late ticks once
            // and is next due 10 ms from now.
            entry->due = now + std::chrono::milliseconds(entry->interval);
            t.handler->addRef();
            t.handler->onTimer();
            t.handler->release();
        }
    }
}

HostRunLoop::~HostRunLoop()
{
    for (const EventEntry& e : events)
        e.handler->release();
    for (const TimerEntry& t : timers)
        t.handler->release();
}

bool HostRunLoop::IsRegistered(const IEventHandler* handler) const
{
    return std::any_of(events.begin(), events.end(),
                       [&](const EventEntry& e) { return e.handler == handler; });
}

bool HostRunLoop::IsRegistered(const ITimerHandler* handler) const
{
    return std::any_of(timers.begin(), timers.end(),
                       [&](const TimerEntry& t) { return t.handler == handler; });
}
} // namespace vst3host
