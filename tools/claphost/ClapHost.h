#pragma once
#include "clap/api/ClapExtensions.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace claphost
{
// The host side of one plug-in instance: the clap_host_t handed to create_plugin and the host
// extensions thread-check, log, params, latency, state, gui, posix-fd-support and
// timer-support. It answers like a patient host and records every request, so that a test can
// check what the plug-in asked for and when.
//
// Threads: the main thread is the one that made the host; the audio thread is whichever thread
// is inside MarkAudioThread's span (ClapPlugin::Process and Flush while active mark it).
// is_audio_thread and is_main_thread answer from that.
class ClapHost
{
public:
    struct LogEntry
    {
        clap_log_severity severity;
        std::string message;
    };
    // What the host offers; a missing extension answers null from get_extension.
    struct Offer
    {
        bool threadCheck = true;
        bool log = true;
        bool params = true;
        bool latency = true;
        bool state = true;
        bool gui = true;
        bool fdAndTimer = true;
    };

    explicit ClapHost(Offer offer);
    ClapHost() : ClapHost(Offer{}) {}
    ClapHost(const ClapHost&) = delete;
    ClapHost& operator=(const ClapHost&) = delete;

    const clap_host_t* Raw() const { return &host; }
    // [main thread] The plug-in whose on_fd, on_timer and on_main_thread the loop calls
    // (borrowed; null forgets it).
    void SetPlugin(const clap_plugin_t* driven) { plugin = driven; }

    // The audio role for the calling thread, until EndAudioThread.
    void BeginAudioThread() { audioThread.store(std::this_thread::get_id()); }
    void EndAudioThread() { audioThread.store(std::thread::id()); }

    // [main thread] The host's turn of its loop: on_main_thread once per callback request, then
    // on_fd for every registered descriptor that has data (Linux), then on_timer for every
    // registered timer (each as if its period had passed).
    void RunLoopOnce();

    // Requests and notices seen, in counts.
    int restartRequests = 0;
    int processRequests = 0;
    std::atomic<int> callbackRequests{0};
    std::atomic<int> flushRequests{0};
    int latencyChanged = 0;
    int stateDirty = 0;
    std::vector<clap_param_rescan_flags> rescans;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> resizeRequests;
    // [any thread] Every log line so far; a line tagged HOST_MISBEHAVING is the plug-in catching
    // the host out.
    std::vector<LogEntry> Logs() const;
    int Misbehaviours() const;
    // Registered descriptors (with their flags) and timers (with their periods).
    std::map<int, clap_posix_fd_flags_t> fds;
    std::map<clap_id, std::uint32_t> timers;
    // request_resize answers this.
    bool acceptResize = true;
    // Thread-check calls made, which shows the plug-in consults it.
    std::atomic<int> threadChecks{0};

    bool IsMainThread() const;
    bool IsAudioThread() const;

private:
    static ClapHost& From(const clap_host_t* host);
    const void* Extension(const char* id) const;

    clap_host_t host{};
    Offer offer;
    const clap_plugin_t* plugin = nullptr;
    std::thread::id mainThread;
    std::atomic<std::thread::id> audioThread{};
    clap_id nextTimer = 1;
    mutable std::mutex logLock;
    std::vector<LogEntry> logs;
};
} // namespace claphost
