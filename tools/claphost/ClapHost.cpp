/*
 * Plays the host for one plug-in: C callbacks find their ClapHost through host_data and record
 * each request in counters, lists and maps. The plug-in reaches the extension tables through
 * get_extension, which hands out only what the Offer allows. RunLoopOnce then works in the other
 * direction, turning recorded callback requests, descriptors and timers into calls on the plug-in;
 * it does nothing until SetPlugin has supplied one. Only the log is guarded by a mutex, and some
 * counters are atomic; the descriptor and timer maps have no lock.
 */
#include "ClapHost.h"

#include <cstring>

#if !defined(_WIN32)
#include <poll.h>
#endif

namespace claphost
{
namespace
{
// Reads host_data directly because From is private to ClapHost and these lambdas are outside the
// class.
const clap_host_thread_check_t kThreadCheck = {
    [](const clap_host_t* h)
    {
        ClapHost& self = *static_cast<ClapHost*>(h->host_data);
        ++self.threadChecks;
        return self.IsMainThread();
    },
    [](const clap_host_t* h)
    {
        ClapHost& self = *static_cast<ClapHost*>(h->host_data);
        ++self.threadChecks;
        return self.IsAudioThread();
    },
};
} // namespace

// The constructing thread becomes the main thread for good, so build the host on the thread that
// will run its loop.
ClapHost::ClapHost(Offer what) : offer(what), mainThread(std::this_thread::get_id())
{
    host.clap_version = CLAP_VERSION_INIT;
    host.host_data = this;
    host.name = "claphost";
    host.vendor = "Vostrel";
    host.url = "";
    host.version = "1.0";
    host.get_extension = [](const clap_host_t* h, const char* id) -> const void*
    { return From(h).Extension(id); };
    host.request_restart = [](const clap_host_t* h) { ++From(h).restartRequests; };
    host.request_process = [](const clap_host_t* h) { ++From(h).processRequests; };
    host.request_callback = [](const clap_host_t* h) { ++From(h).callbackRequests; };
}

ClapHost& ClapHost::From(const clap_host_t* h)
{
    return *static_cast<ClapHost*>(h->host_data);
}

bool ClapHost::IsMainThread() const
{
    return std::this_thread::get_id() == mainThread;
}

bool ClapHost::IsAudioThread() const
{
    // Outside a Begin/End span audioThread holds the default id, which matches no running thread,
    // so the answer is false everywhere.
    return std::this_thread::get_id() == audioThread.load();
}

const void* ClapHost::Extension(const char* id) const
{
    // The tables are static, so pointers to them stay valid after the call and are shared by all
    // hosts; the state of each host is reached through the h argument.
    static const clap_host_log_t log = {
        [](const clap_host_t* h, clap_log_severity severity, const char* message)
        {
            ClapHost& self = From(h);
            std::lock_guard<std::mutex> guard(self.logLock);
            // A null message is stored as an empty string, since std::string cannot be built from
            // null.
            self.logs.push_back({severity, message != nullptr ? message : ""});
        },
    };
    static const clap_host_params_t params = {
        [](const clap_host_t* h, clap_param_rescan_flags flags)
        { From(h).rescans.push_back(flags); },
        [](const clap_host_t*, clap_id, clap_param_clear_flags) {},
        [](const clap_host_t* h) { ++From(h).flushRequests; },
    };
    static const clap_host_latency_t latency = {
        [](const clap_host_t* h) { ++From(h).latencyChanged; },
    };
    static const clap_host_state_t state = {
        [](const clap_host_t* h) { ++From(h).stateDirty; },
    };
    static const clap_host_gui_t gui = {
        [](const clap_host_t*) {},
        [](const clap_host_t* h, uint32_t width, uint32_t height)
        {
            // Recorded before the answer is given, so refused requests show up too.
            From(h).resizeRequests.emplace_back(width, height);
            return From(h).acceptResize;
        },
        [](const clap_host_t*) { return false; },
        [](const clap_host_t*) { return false; },
        [](const clap_host_t*, bool) {},
    };
    // Registering relies on emplace, which leaves an existing entry alone: a second registration
    // of the same descriptor answers false and keeps the first flags. Changing flags needs an
    // existing entry, and unregistering answers true only if one was removed.
    static const clap_host_posix_fd_support_t fdSupport = {
        [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
        { return From(h).fds.emplace(fd, flags).second; },
        [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags)
        {
            auto found = From(h).fds.find(fd);
            if (found == From(h).fds.end())
                return false;
            found->second = flags;
            return true;
        },
        [](const clap_host_t* h, int fd) { return From(h).fds.erase(fd) == 1; },
    };
    // Ids count up from 1 and are not reused after unregistering: register, unregister, register
    // yields 1 and then 2. A stale id therefore cannot hit a newer timer.
    static const clap_host_timer_support_t timerSupport = {
        [](const clap_host_t* h, uint32_t period, clap_id* made)
        {
            ClapHost& self = From(h);
            if (made == nullptr)
                return false;
            *made = self.nextTimer++;
            self.timers[*made] = period;
            return true;
        },
        [](const clap_host_t* h, clap_id timer) { return From(h).timers.erase(timer) == 1; },
    };
    // Must come before the comparisons, as strcmp may not be given null.
    if (id == nullptr)
        return nullptr;
    const auto is = [id](const char* name) { return std::strcmp(id, name) == 0; };
    if (is(CLAP_EXT_THREAD_CHECK))
        return offer.threadCheck ? &kThreadCheck : nullptr;
    if (is(CLAP_EXT_LOG))
        return offer.log ? &log : nullptr;
    if (is(CLAP_EXT_PARAMS))
        return offer.params ? &params : nullptr;
    if (is(CLAP_EXT_LATENCY))
        return offer.latency ? &latency : nullptr;
    if (is(CLAP_EXT_STATE))
        return offer.state ? &state : nullptr;
    if (is(CLAP_EXT_GUI))
        return offer.gui ? &gui : nullptr;
    if (is(CLAP_EXT_POSIX_FD_SUPPORT))
        return offer.fdAndTimer ? &fdSupport : nullptr;
    if (is(CLAP_EXT_TIMER_SUPPORT))
        return offer.fdAndTimer ? &timerSupport : nullptr;
    return nullptr;
}

void ClapHost::RunLoopOnce()
{
    if (plugin == nullptr)
        return;
    // The exchange takes the pending count and zeroes it in one step, so no request from another
    // thread is lost. Requests made inside on_main_thread wait for the next turn: with 2 pending
    // that each ask again, this runs twice and leaves 2, rather than looping forever.
    for (int n = callbackRequests.exchange(0); n > 0; --n)
        plugin->on_main_thread(plugin);
#if !defined(_WIN32)
    if (const auto* onFd = static_cast<const clap_plugin_posix_fd_support_t*>(
            plugin->get_extension(plugin, CLAP_EXT_POSIX_FD_SUPPORT)))
    {
        // Walks a copy, because on_fd may register or unregister descriptors, and erasing the
        // current entry from the live map would invalidate the iterator.
        const std::map<int, clap_posix_fd_flags_t> registered = fds;
        for (const auto& [fd, flags] : registered)
        {
            pollfd waiting{fd, POLLIN, 0};
            // The zero timeout keeps the loop from blocking. A result of 0 means nothing is ready
            // and a negative one means an error; revents is tested as well because poll can also
            // report hang-up or error alone.
            if (poll(&waiting, 1, 0) > 0 && (waiting.revents & POLLIN) != 0)
                onFd->on_fd(plugin, fd, CLAP_POSIX_FD_READ);
        }
    }
#endif
    if (const auto* onTimer = static_cast<const clap_plugin_timer_support_t*>(
            plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT)))
    {
        // Copied for the same reason as the descriptors: on_timer may add or remove timers. One
        // added during the pass first fires on the next turn.
        const std::map<clap_id, std::uint32_t> registered = timers;
        for (const auto& timer : registered)
            onTimer->on_timer(plugin, timer.first);
    }
}

std::vector<ClapHost::LogEntry> ClapHost::Logs() const
{
    // The copy is made under the lock, so callers can walk the result while other threads keep
    // logging.
    std::lock_guard<std::mutex> guard(logLock);
    return logs;
}

int ClapHost::Misbehaviours() const
{
    int count = 0;
    // Works on the copy from Logs, so the lock is not held while counting.
    for (const LogEntry& entry : Logs())
        count += entry.severity == CLAP_LOG_HOST_MISBEHAVING ? 1 : 0;
    return count;
}
} // namespace claphost
