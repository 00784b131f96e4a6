#pragma once
#include "clap/IParamEventQueue.h"
#include "clap/api/ClapExtensions.h"
#include "framework/IPlugBase.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class ClapHostRunLoop;

// The plug-in base bound to a CLAP host (interface 1.2): one object is the host's clap_plugin_t
// and answers its extensions audio-ports, params, state, latency and gui (and, on Linux,
// posix-fd-support and timer-support, which carry the editor's events and timer). An effect
// derives from it and overrides the base's hooks.
//
// Threads, as the interface names them:
// - [main thread] init, destroy, activate, deactivate, on_main_thread, every params, state,
//   latency, audio-ports and gui function, on_fd and on_timer; the editor lives here too.
// - [audio thread] start_processing, stop_processing, reset, process, and params flush while
//   active. process holds the plug-in lock for the whole call; nothing else on this side waits,
//   allocates or calls into the host beyond pushing output events.
// - [any thread] get_extension (a lookup in static tables) and the hook LatencyChangePending,
//   which only asks the host for a main-thread callback.
// In debug builds every entry asks the host's thread-check whether it runs where it should and
// reports a call on the wrong thread to the host's log (CLAP_LOG_HOST_MISBEHAVING).
//
// The roads a parameter value travels:
// 1. The host automates: PARAM_VALUE events inside process, applied at their sample offsets (the
//    block is rendered in pieces between them), or through params flush when not processing.
//    Under the lock: the plain value (clamped, stepped ones truncated), the editor's controls,
//    ParameterChanged.
// 2. The editor changes a value on the main thread: SetParamFromEditor applies it at once under
//    the lock; the binding queues GESTURE_BEGIN, PARAM_VALUE and GESTURE_END (IParamEventQueue)
//    and, while the host is not processing, asks it for a flush. The next process or flush
//    emits the queued events, at time 0.
// 3. The host loads a state (clap.state): the blob of IPlugBase::LoadProjectState, then the host
//    re-reads the values (params rescan VALUES).
// 4. Every block ends with one output PARAM_VALUE per output reading (Gain Reduction).
//
// Host parameter ids: the base's indices 0 .. ParamCount() − 1, and kBypassParamId for the
// bypass switch the binding adds (driving SetBypassed).
class IPlugCLAP : public IPlugBase
{
public:
    static constexpr clap_id kBypassParamId = 0x62706173; // 'bpas'

    // The same arguments as the plug-in base. Marks every channel connected, creates the bypass
    // delay line (with at least one input) and names the buses. Nothing is asked of the host
    // yet (it may not be called before init).
    IPlugCLAP(int nParams, const char* channelIOStr, int nPresets, const char* effect,
              const char* product, const char* manufacturer, int vendorVersion,
              std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api);
    ~IPlugCLAP() override;

    // [factory, any thread] The host's handle on this object, bound to host and descriptor
    // (both borrowed: the host keeps its struct until after destroy, the module its descriptor
    // until deinit). Its destroy deletes this object. Calls nothing of the host.
    const clap_plugin_t* ClapPlugin(const clap_host_t* clapHost,
                                    const clap_plugin_descriptor_t* descriptor);
    // The object behind a handle ClapPlugin gave, or null.
    static IPlugCLAP* FromClap(const clap_plugin_t* plugin);

    // --- clap_plugin_t --------------------------------------------------------------------------
    // [main thread] Takes the host's extensions (each may be missing), then LoadPreset(0).
    bool Init();
    // [main thread, inactive] A finite positive rate and 1 <= min <= max: sets rate and block
    // size, resets the effect, then tells the host's latency extension when the latency differs
    // from the one it last saw. False, changing nothing, otherwise or while active.
    bool Activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames);
    void Deactivate();
    bool StartProcessing();
    void StopProcessing();
    // [audio thread, active] Clears every history (ResetProcessing); parameters stay.
    void Reset();
    // [audio thread, processing] See the class comment; CLAP_PROCESS_ERROR while inactive or
    // for a block without an output buffer of the one output port.
    clap_process_status Process(const clap_process_t* process);
    const void* GetExtension(const char* id) const;
    // [main thread] A pending latency change while active asks the host to restart.
    void OnMainThread();

    // --- clap.params ----------------------------------------------------------------------------
    std::uint32_t ClapParamCount() const { return static_cast<std::uint32_t>(ParamCount()) + 1; }
    bool ParamInfo(std::uint32_t index, clap_param_info_t* info) const;
    bool ParamValue(clap_id id, double* value) const;
    // The editor's text of value (FormatValue; the host shows no unit of ours).
    bool ValueToText(clap_id id, double value, char* out, std::uint32_t capacity) const;
    // ParseValue, clamped to the range.
    bool TextToValue(clap_id id, const char* text, double* value) const;
    // [audio thread while active, else main thread; never while processing] Applies in, emits
    // the queued editor events to out (either may be null).
    void Flush(const clap_input_events_t* in, const clap_output_events_t* out);

    // --- clap.state, clap.latency, clap.audio-ports ---------------------------------------------
    // [main thread] The blob of SaveProjectState, written in as many pieces as the stream takes;
    // false when it fails.
    bool SaveState(const clap_ostream_t* stream);
    // [main thread] Reads the stream to its end and loads it with LoadProjectState; false for a
    // read error or a blob it refuses. A loaded state makes the host re-read the values.
    bool LoadState(const clap_istream_t* stream);
    std::uint32_t LatencyForHost() const;
    std::uint32_t AudioPortCount(bool isInput) const;
    bool AudioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const;

    // --- clap.gui (embedded only: "win32" on Windows, "x11" on Linux) ---------------------------
    bool GuiIsApiSupported(const char* api, bool isFloating);
    bool GuiGetPreferredApi(const char** api, bool* isFloating);
    // The first of its kind puts the editor back at 1×, with no factor from a host.
    bool GuiCreate(const char* api, bool isFloating);
    // Closes the window (EditorClosed first) and ends every gesture the host has seen begin.
    void GuiDestroy();
    // The editor's SetScaleFactor. An open window whose size the scale changes asks the host
    // for the new size first and takes the scale only when the host accepts (its set_size of
    // that size, inside request_resize or later, is the answer, not the user's choice); false,
    // with nothing changed, when the host refuses. A size the user chose stays over any scale.
    bool GuiSetScale(double scale);
    // The editor window's size; while closed, after a size a loaded state holds.
    bool GuiGetSize(std::uint32_t* width, std::uint32_t* height);
    // The editor takes sizes that keep the layout's aspect ratio, 1× to 4× of it in whole pixels
    // (IEditor::ConstrainSize): can_resize true, hints with both directions and that ratio.
    bool GuiCanResize();
    bool GuiGetResizeHints(clap_gui_resize_hints_t* hints);
    // Rewrites the size to the nearest allowed one; nothing is resized.
    bool GuiAdjustSize(std::uint32_t* width, std::uint32_t* height);
    // The window's size: true for the size it has already (the host answering the editor's own
    // request); another allowed size is the user's (a host's window edge dragged, or a size the
    // host remembered for this instance): the editor draws at it and keeps it in the state
    // (IEditor::SetUserSize). False, changing nothing, for a size the editor can't take.
    bool GuiSetSize(std::uint32_t width, std::uint32_t height);
    // Opens the editor window in the host's window; on Linux on the host's fd and timer support
    // (false, opening nothing, without either). Then EditorOpened.
    bool GuiSetParent(const clap_window_t* window);
    bool GuiCreated() const { return guiCreated; }
    bool GuiOpen() const { return guiOpen; }
    // [main thread] The host's loop calls for the editor's descriptor and timer.
    void OnFd(int fd, clap_posix_fd_flags_t flags);
    void OnTimer(clap_id timerId);

    // --- Host services of the plug-in base ---
    // [main thread] Queue the gesture and value events (see above); the host sees only matched
    // gestures: a second begin, and an end without a begin, are not passed on.
    void NotifyHostEditBegin(int paramIdx) override;
    void NotifyHostParamValue(int paramIdx, double normalized) override;
    void NotifyHostEditEnd(int paramIdx) override;
    // [main thread] Asks the host for the new size of an open window (request_resize).
    void EditorSizeChanged(int width, int height) override;
    // [main thread] The grip's size: request_resize's answer; false while the window is closed
    // or the host has no gui extension.
    bool RequestEditorSize(int width, int height) override;
    // Sends nothing: false.
    bool SendMidiMessage(const IMidiMessage& msg) override;
    // [any thread, lock held] Asks the host for a main-thread callback, which tells it.
    void LatencyChangePending() override;

private:
    enum class Role
    {
        kMain,
        kAudio,
    };
    // [debug builds] Reports to the host's log when its thread-check says that `what` runs off
    // its role's thread.
    void CheckThread(Role role, const char* what) const;
    void Log(clap_log_severity severity, const char* message) const;
    const void* HostExtension(const char* id) const;
    void ApplyInputEvents(const clap_input_events_t* in, std::uint32_t first, std::uint32_t end);
    void ApplyEvent(const clap_event_header_t& event);
    void EmitQueued(const clap_output_events_t* out);
    void EmitOutputReadings(const clap_output_events_t* out, std::uint32_t time);
    template <typename Sample>
    void RenderSpan(Sample* in, Sample* out, std::uint32_t first, std::uint32_t end);
    template <typename Sample> void RenderBlock(Sample* out, const clap_process_t& process);
    void QueueForHost(const IParamEventQueue::Entry& entry);
    bool AskHostForSize(int width, int height);
    bool IsPluginParam(clap_id id) const { return id < static_cast<clap_id>(ParamCount()); }
    int ParamIndexForHost(clap_id id) const; // −1 for bypass or an unknown id

    clap_plugin_t clapPlugin{};
    const clap_host_t* host = nullptr;
    const clap_host_log_t* hostLog = nullptr;
    const clap_host_thread_check_t* hostThreadCheck = nullptr;
    const clap_host_params_t* hostParams = nullptr;
    const clap_host_latency_t* hostLatency = nullptr;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_posix_fd_support_t* hostFd = nullptr;
    const clap_host_timer_support_t* hostTimer = nullptr;
    std::atomic<bool> initialized{false};
    bool active = false;
    std::atomic<bool> processing{false};
    int reportedLatency = 0;        // what the host read at the last activate
    std::vector<int> readingParams; // the output parameters, reported after each block
    IParamEventQueue toHost;
    std::vector<bool> editOpen; // [main thread] per parameter: the host saw a begin, no end
    bool guiCreated = false;
    bool guiOpen = false;
    // While GuiSetScale waits in request_resize: the scale and the size it asked for.
    bool scalePending = false;
    double pendingScale = 1.0;
    std::uint32_t pendingWidth = 0;
    std::uint32_t pendingHeight = 0;
    std::shared_ptr<ClapHostRunLoop> guiRunLoop; // the editor's loop while the window is open
};
