// Construction, the clap_plugin_t functions, the extension tables, the life cycle, state, ports,
// latency and the host services of the binding.
#include "clap/IPlugCLAP.h"

#include "framework/IStateChunk.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{
// Resolves the handle for the table entries below. Null means the handle is not one of ours, so
// each entry tests the result before it uses it. The lookup is a few pointer compares, cheap
// enough to repeat within one expression.
IPlugCLAP* Self(const clap_plugin_t* plugin)
{
    return IPlugCLAP::FromClap(plugin);
}

// Each function of a table answers for a handle that is not ours (the host got it wrong) with
// the failing value of its type.
const clap_plugin_audio_ports_t kAudioPorts = {
    [](const clap_plugin_t* p, bool isInput) -> uint32_t
    { return Self(p) != nullptr ? Self(p)->AudioPortCount(isInput) : 0; },
    [](const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
    { return Self(p) != nullptr && Self(p)->AudioPortInfo(index, isInput, info); },
};

// The initializers are positional and must follow the member order of clap_plugin_params_t: count,
// get_info, get_value, value_to_text, text_to_value, flush. Swapping two entries with the same
// signature would still compile and answer the wrong question.
const clap_plugin_params_t kParams = {
    [](const clap_plugin_t* p) -> uint32_t
    { return Self(p) != nullptr ? Self(p)->ClapParamCount() : 0; },
    [](const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
    { return Self(p) != nullptr && Self(p)->ParamInfo(index, info); },
    [](const clap_plugin_t* p, clap_id id, double* value)
    { return Self(p) != nullptr && Self(p)->ParamValue(id, value); },
    [](const clap_plugin_t* p, clap_id id, double value, char* out, uint32_t capacity)
    { return Self(p) != nullptr && Self(p)->ValueToText(id, value, out, capacity); },
    [](const clap_plugin_t* p, clap_id id, const char* text, double* value)
    { return Self(p) != nullptr && Self(p)->TextToValue(id, text, value); },
    [](const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->Flush(in, out);
    },
};

const clap_plugin_state_t kState = {
    [](const clap_plugin_t* p, const clap_ostream_t* stream)
    { return Self(p) != nullptr && Self(p)->SaveState(stream); },
    [](const clap_plugin_t* p, const clap_istream_t* stream)
    { return Self(p) != nullptr && Self(p)->LoadState(stream); },
};

const clap_plugin_latency_t kLatency = {
    [](const clap_plugin_t* p) -> uint32_t
    { return Self(p) != nullptr ? Self(p)->LatencyForHost() : 0; },
};

// Positional like the tables above, in the order of clap_plugin_gui_t. Show and hide change
// nothing: they only answer whether the host has created the GUI, since an embedded window follows
// its parent.
const clap_plugin_gui_t kGui = {
    [](const clap_plugin_t* p, const char* api, bool floating)
    { return Self(p) != nullptr && Self(p)->GuiIsApiSupported(api, floating); },
    [](const clap_plugin_t* p, const char** api, bool* floating)
    { return Self(p) != nullptr && Self(p)->GuiGetPreferredApi(api, floating); },
    [](const clap_plugin_t* p, const char* api, bool floating)
    { return Self(p) != nullptr && Self(p)->GuiCreate(api, floating); },
    [](const clap_plugin_t* p)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->GuiDestroy();
    },
    [](const clap_plugin_t* p, double scale)
    { return Self(p) != nullptr && Self(p)->GuiSetScale(scale); },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return Self(p) != nullptr && Self(p)->GuiGetSize(width, height); },
    [](const clap_plugin_t* p) { return Self(p) != nullptr && Self(p)->GuiCanResize(); },
    [](const clap_plugin_t* p, clap_gui_resize_hints_t* hints)
    { return Self(p) != nullptr && Self(p)->GuiGetResizeHints(hints); },
    [](const clap_plugin_t* p, uint32_t* width, uint32_t* height)
    { return Self(p) != nullptr && Self(p)->GuiAdjustSize(width, height); },
    [](const clap_plugin_t* p, uint32_t width, uint32_t height)
    { return Self(p) != nullptr && Self(p)->GuiSetSize(width, height); },
    [](const clap_plugin_t* p, const clap_window_t* window)
    { return Self(p) != nullptr && Self(p)->GuiSetParent(window); },
    [](const clap_plugin_t*, const clap_window_t*) { return false; }, // set_transient: embedded
    [](const clap_plugin_t*, const char*) {},                         // suggest_title
    [](const clap_plugin_t* p) { return Self(p) != nullptr && Self(p)->GuiCreated(); }, // show
    [](const clap_plugin_t* p) { return Self(p) != nullptr && Self(p)->GuiCreated(); }, // hide
};

#if defined(__linux__)
// Passes the host's descriptor events to OnFd, which ignores them unless an editor run loop exists
// and has registered that very descriptor.
const clap_plugin_posix_fd_support_t kFdSupport = {
    [](const clap_plugin_t* p, int fd, clap_posix_fd_flags_t flags)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->OnFd(fd, flags);
    },
};

// The timer counterpart of kFdSupport: OnTimer hands the id to the editor's run loop, which drops
// ids it did not register.
const clap_plugin_timer_support_t kTimerSupport = {
    [](const clap_plugin_t* p, clap_id timerId)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->OnTimer(timerId);
    },
};
#endif

// Pairs an extension id with its function table. The tables have unrelated types, so the pointer
// is untyped and the host casts it back by the id; the compiler can't notice an id paired with the
// wrong table.
struct ExtensionEntry
{
    const char* id;
    const void* table;
};
// GetExtension searches this list, and an extension not in it is unsupported as far as the host
// can tell. The tables have static storage, so a pointer handed out stays valid however many
// plug-in objects come and go.
const ExtensionEntry kExtensions[] = {
    {CLAP_EXT_AUDIO_PORTS, &kAudioPorts},
    {CLAP_EXT_PARAMS, &kParams},
    {CLAP_EXT_STATE, &kState},
    {CLAP_EXT_LATENCY, &kLatency},
    {CLAP_EXT_GUI, &kGui},
#if defined(__linux__)
    {CLAP_EXT_POSIX_FD_SUPPORT, &kFdSupport},
    {CLAP_EXT_TIMER_SUPPORT, &kTimerSupport},
#endif
};

// The plug-in object's own functions; the handle's plugin_data is the IPlugCLAP.
const clap_plugin_t kPluginFunctions = {
    nullptr,
    nullptr,
    [](const clap_plugin_t* p) { return Self(p) != nullptr && Self(p)->Init(); },
    [](const clap_plugin_t* p)
    {
        // The editor closes while the whole effect still exists.
        if (IPlugCLAP* plug = Self(p))
            plug->GuiDestroy();
        // The handle is a member of the object, so it dies here too and the host may not use it
        // again. The destructor calls GuiDestroy once more, which returns at once because the GUI
        // is already marked as not created.
        delete Self(p);
    },
    [](const clap_plugin_t* p, double rate, uint32_t minFrames, uint32_t maxFrames)
    { return Self(p) != nullptr && Self(p)->Activate(rate, minFrames, maxFrames); },
    [](const clap_plugin_t* p)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->Deactivate();
    },
    [](const clap_plugin_t* p) { return Self(p) != nullptr && Self(p)->StartProcessing(); },
    [](const clap_plugin_t* p)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->StopProcessing();
    },
    [](const clap_plugin_t* p)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->Reset();
    },
    [](const clap_plugin_t* p, const clap_process_t* process) -> clap_process_status
    { return Self(p) != nullptr ? Self(p)->Process(process) : CLAP_PROCESS_ERROR; },
    [](const clap_plugin_t* p, const char* id) -> const void*
    { return Self(p) != nullptr ? Self(p)->GetExtension(id) : nullptr; },
    [](const clap_plugin_t* p)
    {
        if (IPlugCLAP* plug = Self(p))
            plug->OnMainThread();
    },
};

// Writes the whole of size bytes; a stream that takes nothing or fails ends it.
bool WriteAll(const clap_ostream_t& stream, const unsigned char* data, std::int64_t size)
{
    // A stream may take less than it was offered, so the rest is offered again. With 10000 bytes
    // and a stream that takes at most 4096, the calls write 4096, 4096 and 1808. With size 0 the
    // stream is not called and the result is true.
    while (size > 0)
    {
        const std::int64_t written = stream.write(&stream, data, static_cast<std::uint64_t>(size));
        // Zero has to count as failure, or a stream that takes nothing would keep the loop running
        // forever. A count above size would push data past its end and make size negative, which
        // would end the loop as if all had gone well.
        if (written <= 0 || written > size)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

// A state larger than this is no state of ours: the read stops there and fails.
constexpr std::size_t kLargestState = 1 << 20;
} // namespace

// editOpen gets one flag per parameter here and is not resized later, so the edit notifications
// check their index against its size. A negative nParams gives an empty vector instead of a huge
// unsigned size.
IPlugCLAP::IPlugCLAP(int nParams, const char* channelIOStr, int nPresets, const char* effect,
                     const char* product, const char* manufacturer, int vendorVersion,
                     std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api)
    : IPlugBase(nParams, channelIOStr, nPresets, effect, product, manufacturer, vendorVersion,
                uniqueCode, manufacturerCode, api),
      editOpen(static_cast<std::size_t>(nParams > 0 ? nParams : 0), false)
{
    ConnectInputChannels(0, InputChannelCount(), true);
    ConnectOutputChannels(0, OutputChannelCount(), true);
    if (InputChannelCount() >= 1)
        CreateBypassDelayLine();
    SetInputBusName(0, "Main Input");
    SetOutputBusName(0, "Output");
    // Each object holds its own copy of the function table, because plugin_data and desc differ
    // per instance. desc stays null until ClapPlugin sets it.
    clapPlugin = kPluginFunctions;
    // FromClap casts this void pointer straight back to IPlugCLAP, so it must be stored as exactly
    // that type and not as a pointer to a base or a derived class.
    clapPlugin.plugin_data = this;
}

// Covers an object deleted other than through the handle's destroy. By now the derived effect's
// part is gone, so its overrides are no longer reached; that is why destroy closes the editor
// before the delete.
IPlugCLAP::~IPlugCLAP()
{
    GuiDestroy();
}

const clap_plugin_t* IPlugCLAP::ClapPlugin(const clap_host_t* clapHost,
                                           const clap_plugin_descriptor_t* descriptor)
{
    host = clapHost;
    clapPlugin.desc = descriptor;
    return &clapPlugin;
}

// Besides the null checks, the handle must be the very member of the object it points to. A copy
// of the struct carries the same plugin_data but has another address, so it yields null.
IPlugCLAP* IPlugCLAP::FromClap(const clap_plugin_t* plugin)
{
    if (plugin == nullptr || plugin->plugin_data == nullptr)
        return nullptr;
    auto* plug = static_cast<IPlugCLAP*>(plugin->plugin_data);
    return &plug->clapPlugin == plugin ? plug : nullptr;
}

bool IPlugCLAP::Init()
{
    // A second init is refused, as is one before ClapPlugin has supplied the host.
    if (host == nullptr || initialized.load())
        return false;
    // The log and thread-check extensions are fetched before the others because CheckThread needs
    // both; without the thread-check it returns silently.
    hostLog = static_cast<const clap_host_log_t*>(HostExtension(CLAP_EXT_LOG));
    hostThreadCheck =
        static_cast<const clap_host_thread_check_t*>(HostExtension(CLAP_EXT_THREAD_CHECK));
    CheckThread(Role::kMain, "init");
    hostParams = static_cast<const clap_host_params_t*>(HostExtension(CLAP_EXT_PARAMS));
    hostLatency = static_cast<const clap_host_latency_t*>(HostExtension(CLAP_EXT_LATENCY));
    hostGui = static_cast<const clap_host_gui_t*>(HostExtension(CLAP_EXT_GUI));
    hostFd =
        static_cast<const clap_host_posix_fd_support_t*>(HostExtension(CLAP_EXT_POSIX_FD_SUPPORT));
    hostTimer =
        static_cast<const clap_host_timer_support_t*>(HostExtension(CLAP_EXT_TIMER_SUPPORT));
    // The effect has defined its parameters by now; the readings a block reports stay these.
    readingParams.clear();
    for (int i = 0; i < ParamCount(); ++i)
    {
        if (Param(i)->IsOutput())
            readingParams.push_back(i);
    }
    // Runs while initialized is still false, so a latency notice raised from here does not call
    // the host back. The latency that results is taken as the starting point for the comparison in
    // Activate.
    LoadPreset(0);
    reportedLatency = LatencySamples();
    initialized.store(true);
    return true;
}

bool IPlugCLAP::Activate(double rate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    CheckThread(Role::kMain, "activate");
    // The finite test is needed beside the sign test: NaN compares false with everything, so `rate
    // <= 0.0` alone would let it through.
    if (active || !initialized.load() || !std::isfinite(rate) || rate <= 0.0 || minFrames < 1 ||
        maxFrames < minFrames)
        return false;
    // The base takes the block size as an int. A host that passes 4294967295 as its maximum gets
    // 2147483647 instead of a negative number.
    const auto largest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
    SetSampleRate(rate);
    SetMaxBlockSize(static_cast<int>(maxFrames < largest ? maxFrames : largest));
    // Comes after the rate and block size are set, so that the reset already sees the new values.
    ResetProcessing();
    ActivationChanged(true);
    active = true;
    // The host reads the latency after activate returns; it hears of a change only from here.
    if (LatencySamples() != reportedLatency)
    {
        // Stored even when the host has no latency extension, so OnMainThread compares with the
        // current value. If init left 64 and the new rate gives 128, 128 is stored and changed is
        // called once.
        reportedLatency = LatencySamples();
        if (hostLatency != nullptr)
            hostLatency->changed(host);
    }
    // Discards a notice still pending from before: the latency has just been compared and
    // reported, so a later on_main_thread must not ask for a restart because of it.
    TakeLatencyNotice();
    return true;
}

void IPlugCLAP::Deactivate()
{
    CheckThread(Role::kMain, "deactivate");
    if (!active)
        return;
    // The hook runs while active is still true, the mirror of Activate, where it runs before
    // active is set.
    ActivationChanged(false);
    active = false;
}

bool IPlugCLAP::StartProcessing()
{
    CheckThread(Role::kAudio, "start_processing");
    if (!active)
        return false;
    // Atomic because the audio thread writes it while QueueForHost reads it on the main thread to
    // decide whether a flush must be requested.
    processing.store(true);
    return true;
}

void IPlugCLAP::StopProcessing()
{
    CheckThread(Role::kAudio, "stop_processing");
    processing.store(false);
}

void IPlugCLAP::Reset()
{
    CheckThread(Role::kAudio, "reset");
    // Nothing is cleared while inactive, and nothing is lost by that: Activate resets the
    // processing itself before the next block can come.
    if (active)
        ResetProcessing();
}

const void* IPlugCLAP::GetExtension(const char* id) const
{
    if (id == nullptr)
        return nullptr;
    for (const ExtensionEntry& entry : kExtensions)
    {
        // Compares the text, not the pointers, since the host's id string is a different object
        // from ours. An id that matches no entry falls through to null, the interface's answer for
        // an unsupported extension.
        if (std::strcmp(entry.id, id) == 0)
            return entry.table;
    }
    return nullptr;
}

// The second half of the path that LatencyChangePending starts. TakeLatencyNotice stands first in
// the condition so the notice is consumed even while inactive; in that case the next Activate
// makes the comparison. A latency that has returned to the reported value causes no restart.
void IPlugCLAP::OnMainThread()
{
    CheckThread(Role::kMain, "on_main_thread");
    // The new latency reaches the host through a restart: it is read again after activate.
    if (TakeLatencyNotice() && active && LatencySamples() != reportedLatency)
        host->request_restart(host);
}

bool IPlugCLAP::SaveState(const clap_ostream_t* stream)
{
    CheckThread(Role::kMain, "state save");
    IStateChunk blob;
    if (stream == nullptr || !SaveProjectState(blob))
        return false;
    // The whole blob is built before the first byte is written, so a state that can't be saved
    // leaves the stream untouched. A failure while writing may leave part of it there.
    return WriteAll(*stream, blob.Data(), blob.Size());
}

// Collects the whole stream before the effect is touched, so a read error or an oversized state
// leaves the current settings as they were.
bool IPlugCLAP::LoadState(const clap_istream_t* stream)
{
    CheckThread(Role::kMain, "state load");
    if (stream == nullptr)
        return false;
    std::vector<unsigned char> blob;
    unsigned char piece[4096];
    for (;;)
    {
        // The stream may return fewer bytes than asked for, and only 0 marks its end, so a short
        // piece does not stop the loop.
        const std::int64_t got = stream->read(stream, piece, sizeof piece);
        if (got == 0)
            break;
        // The negative test comes first, so the cast to an unsigned size sees only valid counts.
        // The limit is 1048576 bytes, or 256 full pieces; exactly that much is accepted, one byte
        // more fails before it is stored.
        if (got < 0 || got > static_cast<std::int64_t>(sizeof piece) ||
            blob.size() + static_cast<std::size_t>(got) > kLargestState)
            return false;
        blob.insert(blob.end(), piece, piece + got);
    }
    if (!LoadProjectState(blob.data(), static_cast<int>(blob.size())))
        return false;
    // Only a successful load gets here. The host keeps its own copy of the parameter values and
    // would go on showing the old ones without the rescan.
    if (hostParams != nullptr)
        hostParams->rescan(host, CLAP_PARAM_RESCAN_VALUES);
    return true;
}

std::uint32_t IPlugCLAP::LatencyForHost() const
{
    CheckThread(Role::kMain, "latency get");
    // A negative latency is reported as 0, because the cast would turn −1 into 4294967295 samples.
    return static_cast<std::uint32_t>(LatencySamples() > 0 ? LatencySamples() : 0);
}

std::uint32_t IPlugCLAP::AudioPortCount(bool isInput) const
{
    CheckThread(Role::kMain, "audio-ports count");
    // Counts ports, not channels: a stereo input is one port with two channels. A direction
    // without channels has no port, which also makes AudioPortInfo refuse index 0 for it.
    return (isInput ? InputChannelCount() : OutputChannelCount()) > 0 ? 1 : 0;
}

bool IPlugCLAP::AudioPortInfo(std::uint32_t index, bool isInput, clap_audio_port_info_t* info) const
{
    CheckThread(Role::kMain, "audio-ports get");
    if (info == nullptr || index >= AudioPortCount(isInput))
        return false;
    const int channels = isInput ? InputChannelCount() : OutputChannelCount();
    const char* name = isInput ? InputBusName(0) : OutputBusName(0);
    std::memset(info, 0, sizeof *info);
    info->id = 0;
    // Cuts a name that is too long and still terminates it. A bus without a name gives an empty
    // string, as a null must not reach %s.
    std::snprintf(info->name, sizeof info->name, "%s", name != nullptr ? name : "");
    info->flags = CLAP_AUDIO_PORT_IS_MAIN | CLAP_AUDIO_PORT_SUPPORTS_64BITS;
    info->channel_count = static_cast<std::uint32_t>(channels);
    // Only one and two channels have a port type of their own here; any other width gets an empty
    // type and is described by channel_count alone.
    info->port_type = channels == 1 ? CLAP_PORT_MONO : (channels == 2 ? CLAP_PORT_STEREO : "");
    // The effect reads its whole input block before writing any output.
    info->in_place_pair = 0;
    return true;
}

void IPlugCLAP::NotifyHostEditBegin(int paramIdx)
{
    // The flag makes begins idempotent: a second begin for the same parameter returns here, so the
    // host does not see nested gestures.
    if (paramIdx < 0 || paramIdx >= static_cast<int>(editOpen.size()) ||
        editOpen[static_cast<std::size_t>(paramIdx)])
        return;
    editOpen[static_cast<std::size_t>(paramIdx)] = true;
    QueueForHost({IParamEventQueue::Kind::kGestureBegin, static_cast<std::uint32_t>(paramIdx)});
}

// The second argument, the normalized value, is ignored: CLAP events carry plain values, so the
// value is read from the parameter, which must already hold the new one when this is called.
void IPlugCLAP::NotifyHostParamValue(int paramIdx, double)
{
    const IPlugParameter* param = Param(paramIdx);
    if (param == nullptr)
        return;
    QueueForHost(
        {IParamEventQueue::Kind::kValue, static_cast<std::uint32_t>(paramIdx), param->Value()});
}

void IPlugCLAP::NotifyHostEditEnd(int paramIdx)
{
    // An end passes only if a begin is open. GuiDestroy relies on this when it calls the method
    // for every parameter: just those still held produce an event.
    if (paramIdx < 0 || paramIdx >= static_cast<int>(editOpen.size()) ||
        !editOpen[static_cast<std::size_t>(paramIdx)])
        return;
    editOpen[static_cast<std::size_t>(paramIdx)] = false;
    QueueForHost({IParamEventQueue::Kind::kGestureEnd, static_cast<std::uint32_t>(paramIdx)});
}

void IPlugCLAP::EditorSizeChanged(int width, int height)
{
    AskHostForSize(width, height);
}

bool IPlugCLAP::RequestEditorSize(int width, int height)
{
    return AskHostForSize(width, height);
}

bool IPlugCLAP::AskHostForSize(int width, int height)
{
    // The sizes are cast to unsigned below, so a zero or negative one is stopped here. Without an
    // open window there is nothing for the host to resize.
    if (!guiOpen || hostGui == nullptr || width <= 0 || height <= 0)
        return false;
    return hostGui->request_resize(host, static_cast<std::uint32_t>(width),
                                   static_cast<std::uint32_t>(height));
}

bool IPlugCLAP::SendMidiMessage(const IMidiMessage&)
{
    return false;
}

// May come from any thread, so it only requests a callback; the host answers with on_main_thread,
// where OnMainThread compares the latencies and asks for the restart.
void IPlugCLAP::LatencyChangePending()
{
    // Before init the host may not be called; activate reports the latency then.
    if (initialized.load())
        host->request_callback(host);
}

void IPlugCLAP::CheckThread(Role role, const char* what) const
{
#ifndef NDEBUG
    if (hostThreadCheck == nullptr)
        return;
    // The host itself judges which thread this is. The audio thread is a role that may move
    // between system threads, so comparing stored thread ids would not do.
    const bool right = role == Role::kMain ? hostThreadCheck->is_main_thread(host)
                                           : hostThreadCheck->is_audio_thread(host);
    if (!right)
    {
        char message[160];
        std::snprintf(message, sizeof message, "%s called off the %s thread", what,
                      role == Role::kMain ? "main" : "audio");
        Log(CLAP_LOG_HOST_MISBEHAVING, message);
    }
#else
    (void)role;
    (void)what;
#endif
}

void IPlugCLAP::Log(clap_log_severity severity, const char* message) const
{
    if (hostLog != nullptr)
        hostLog->log(host, severity, message);
}

// Null stands for an extension the host does not offer, so each stored pointer is tested before
// use.
const void* IPlugCLAP::HostExtension(const char* id) const
{
    return host != nullptr && host->get_extension != nullptr ? host->get_extension(host, id)
                                                             : nullptr;
}

void IPlugCLAP::QueueForHost(const IParamEventQueue::Entry& entry)
{
    // Pushed before the flush is requested, so that a host which flushes at once already finds the
    // event in the queue.
    toHost.Push(entry);
    // While processing, the next block takes the events; otherwise the host must flush.
    if (!processing.load() && hostParams != nullptr && initialized.load())
        hostParams->request_flush(host);
}
