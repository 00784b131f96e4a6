// clap.params and the audio block of the binding: parameter information and texts, input events
// at their sample offsets, the editor's queued events and the output readings.
#include "clap/IPlugCLAP.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{
// Copies text into a buffer of capacity bytes (at least 1), cut at a UTF-8 character boundary.
void CopyText(const char* text, char* out, std::size_t capacity)
{
    // Length is counted in bytes, not characters, as the buffer's capacity is.
    std::size_t n = std::strlen(text);
    if (n >= capacity)
    {
        n = capacity - 1;
        // text[n] is the first byte left out. While it is a continuation byte the cut lies inside
        // a character, so it moves back: with capacity 4, the 4-byte "abé" starts at n = 3 on the
        // second byte of é, steps to 2 and leaves "ab".
        while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80)
            --n;
    }
    std::memcpy(out, text, n);
    out[n] = '\0';
}

bool IsListKind(ParamKind kind)
{
    return kind == kParamList || kind == kParamSwitch;
}

// Indexed by the bypass state, 0 or 1. Both text conversions use this table, so a shown text reads
// back as the same state.
const char* const kBypassTexts[] = {"Off", "On"};

// The event the list holds at index, or null.
const clap_event_header_t* EventAt(const clap_input_events_t* in, std::uint32_t index)
{
    return in != nullptr ? in->get(in, index) : nullptr;
}

std::uint32_t EventCount(const clap_input_events_t* in)
{
    return in != nullptr ? in->size(in) : 0;
}

// Has no general body, so just the two sample types specialised below can be used. Null means the
// buffer offers no channel in that format.
template <typename Sample> Sample* FirstChannel(const clap_audio_buffer_t& buffer);
template <> float* FirstChannel<float>(const clap_audio_buffer_t& buffer)
{
    return buffer.channel_count > 0 && buffer.data32 != nullptr ? buffer.data32[0] : nullptr;
}
template <> double* FirstChannel<double>(const clap_audio_buffer_t& buffer)
{
    return buffer.channel_count > 0 && buffer.data64 != nullptr ? buffer.data64[0] : nullptr;
}

// A global PARAM_VALUE (−1 for note, port, channel and key).
clap_event_param_value_t ValueEvent(clap_id id, double value, std::uint32_t time,
                                    std::uint32_t flags)
{
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, flags};
    event.param_id = id;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    return event;
}

// Overloading on the sample type lets the one RenderSpan template reach the plug-in's separate
// float and double entry points.
void RunMono(IPlugBase& plug, float* in, float* out, int n)
{
    plug.RunMonoBlockFloat(in, out, n);
}
void RunMono(IPlugBase& plug, double* in, double* out, int n)
{
    plug.RunMonoBlock(in, out, n);
}
} // namespace

bool IPlugCLAP::ParamInfo(std::uint32_t index, clap_param_info_t* info) const
{
    CheckThread(Role::kMain, "params get_info");
    if (info == nullptr || index >= ClapParamCount())
        return false;
    // Zeroing first leaves cookie null, and flags and module empty, wherever the code below does
    // not set them.
    std::memset(info, 0, sizeof *info);
    // Bypass sits one past the plug-in's own parameters: with 5 of them, indices 0 to 4 are theirs
    // and 5 is bypass. Its id is a constant, not this index.
    if (index == static_cast<std::uint32_t>(ParamCount()))
    {
        info->id = kBypassParamId;
        info->flags = CLAP_PARAM_IS_BYPASS | CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM |
                      CLAP_PARAM_IS_AUTOMATABLE;
        CopyText("Bypass", info->name, sizeof info->name);
        info->min_value = 0.0;
        info->max_value = 1.0;
        info->default_value = 0.0;
        return true;
    }
    const IPlugParameter* param = Param(static_cast<int>(index));
    // Id and index are the same number for the plug-in's own parameters; the calls that take an id
    // rely on this when they cast it back for Param().
    info->id = index;
    // An output is read-only and not automatable, whatever Automatable() says. These branches
    // assign the flags, so the steps that add bits with |= have to follow them.
    if (param->IsOutput())
        info->flags = CLAP_PARAM_IS_READONLY;
    else if (param->Automatable())
        info->flags = CLAP_PARAM_IS_AUTOMATABLE;
    if (param->Kind() != kParamContinuous)
        info->flags |= CLAP_PARAM_IS_STEPPED;
    if (IsListKind(param->Kind()))
        info->flags |= CLAP_PARAM_IS_ENUM;
    CopyText(param->Name(), info->name, sizeof info->name);
    CopyText(param->Group(), info->module, sizeof info->module);
    info->min_value = param->Min();
    info->max_value = param->Max();
    info->default_value = param->Default();
    return true;
}

bool IPlugCLAP::ParamValue(clap_id id, double* value) const
{
    CheckThread(Role::kMain, "params get_value");
    if (value == nullptr)
        return false;
    if (id == kBypassParamId)
        *value = Bypassed() ? 1.0 : 0.0;
    else if (IsPluginParam(id))
        *value = Param(static_cast<int>(id))->Value();
    else
        return false;
    return true;
}

bool IPlugCLAP::ValueToText(clap_id id, double value, char* out, std::uint32_t capacity) const
{
    CheckThread(Role::kMain, "params value_to_text");
    // Capacity 0 must stop here because CopyText computes capacity - 1 and writes a terminator.
    // NaN and infinity are refused before the bypass threshold and FormatValue see them.
    if (out == nullptr || capacity == 0 || !std::isfinite(value))
        return false;
    if (id == kBypassParamId)
    {
        CopyText(kBypassTexts[value >= 0.5 ? 1 : 0], out, capacity);
        return true;
    }
    if (!IsPluginParam(id))
        return false;
    const IPlugParameter* param = Param(static_cast<int>(id));
    char shown[32];
    param->FormatValue(value, false, shown);
    CopyText(shown, out, capacity);
    return true;
}

bool IPlugCLAP::TextToValue(clap_id id, const char* text, double* value) const
{
    CheckThread(Role::kMain, "params text_to_value");
    if (text == nullptr || value == nullptr)
        return false;
    // The comparison is exact and case-sensitive: "On" and "1" give 1.0, other text gives 0.0.
    if (id == kBypassParamId)
    {
        *value = std::strcmp(text, kBypassTexts[1]) == 0 || std::strcmp(text, "1") == 0 ? 1.0 : 0.0;
        return true;
    }
    if (!IsPluginParam(id))
        return false;
    // The parsed number is held to the parameter's range: with 0 to 10, text that parses as 25
    // yields 10.
    const IPlugParameter* param = Param(static_cast<int>(id));
    *value = std::clamp(param->ParseValue(text), param->Min(), param->Max());
    return true;
}

// Exchanges parameter events without rendering: the host's changes are applied first, then the
// queued edits go out. Event times are ignored, as there are no frames to place them in.
void IPlugCLAP::Flush(const clap_input_events_t* in, const clap_output_events_t* out)
{
    CheckThread(active ? Role::kAudio : Role::kMain, "params flush");
    IPlugLockGuard guard(PluginLock());
    ApplyInputEvents(in, 0, EventCount(in));
    EmitQueued(out);
}

clap_process_status IPlugCLAP::Process(const clap_process_t* process)
{
    CheckThread(Role::kAudio, "process");
    if (!active || process == nullptr || process->audio_outputs_count < 1 ||
        process->audio_outputs == nullptr)
        return CLAP_PROCESS_ERROR;
    clap_audio_buffer_t& output = process->audio_outputs[0];
    // Held until return, so the queue, the events, the rendering and the readings of a block all
    // run under one lock.
    IPlugLockGuard guard(PluginLock());
    // Goes before the readings because queued events carry time 0 and readings the last frame's,
    // which keeps the output list in time order.
    EmitQueued(process->out_events);
    // The host's choice of buffer selects the sample type; if both pointers are set, double wins.
    if (FirstChannel<double>(output) != nullptr)
        RenderBlock(FirstChannel<double>(output), *process);
    else if (FirstChannel<float>(output) != nullptr)
        RenderBlock(FirstChannel<float>(output), *process);
    else
        return CLAP_PROCESS_ERROR;
    // A set bit would tell the host that a channel holds one constant value; the rendered audio
    // makes no such claim.
    output.constant_mask = 0;
    // Readings describe the end of the block: 512 frames give time 511. An empty block uses 0,
    // since the unsigned subtraction would wrap.
    EmitOutputReadings(process->out_events,
                       process->frames_count > 0 ? process->frames_count - 1 : 0);
    return CLAP_PROCESS_CONTINUE;
}

// Splits the block at event offsets. With 512 frames and events at 100 and 300 it renders 0 to
// 100, applies the first, renders 100 to 300, applies the second, then renders 300 to 512.
template <typename Sample> void IPlugCLAP::RenderBlock(Sample* out, const clap_process_t& process)
{
    Sample* in = nullptr;
    // The input is used just when it has the output's sample type; otherwise in stays null and is
    // passed on as null.
    if (process.audio_inputs_count >= 1 && process.audio_inputs != nullptr)
        in = FirstChannel<Sample>(process.audio_inputs[0]);
    const clap_input_events_t* events = process.in_events;
    const std::uint32_t frames = process.frames_count;
    const std::uint32_t count = EventCount(events);
    // Each event applies from its own offset on: render up to it, apply it, go on. Events at or
    // past the end (a host's mistake) apply after the last frame.
    std::uint32_t done = 0;
    std::uint32_t next = 0;
    while (next < count)
    {
        const clap_event_header_t* event = EventAt(events, next);
        // A null event takes the current position, so it renders nothing and is skipped.
        const std::uint32_t at = event != nullptr ? std::min(event->time, frames) : done;
        // False for events sharing an offset, or lying before frames already rendered; those apply
        // at once, in list order.
        if (at > done)
        {
            RenderSpan(in, out, done, at);
            done = at;
        }
        if (event != nullptr)
            ApplyEvent(*event);
        ++next;
    }
    if (frames > done)
        RenderSpan(in, out, done, frames);
}

template <typename Sample>
void IPlugCLAP::RenderSpan(Sample* in, Sample* out, std::uint32_t first, std::uint32_t end)
{
    // No call may exceed the block size the plug-in was set up for: with 256, a span of 600 frames
    // runs as 256, 256 and 88. The size must be at least 1 for the loop to advance.
    const auto piece = static_cast<std::uint32_t>(MaxBlockSize());
    for (std::uint32_t at = first; at < end; at += piece)
    {
        const auto n = static_cast<int>(std::min(piece, end - at));
        RunMono(*this, in != nullptr ? in + at : nullptr, out + at, n);
    }
}

void IPlugCLAP::ApplyInputEvents(const clap_input_events_t* in, std::uint32_t first,
                                 std::uint32_t end)
{
    for (std::uint32_t i = first; i < end; ++i)
    {
        if (const clap_event_header_t* event = EventAt(in, i))
            ApplyEvent(*event);
    }
}

void IPlugCLAP::ApplyEvent(const clap_event_header_t& event)
{
    // The size test has to precede the cast below, which reads the larger value-event struct
    // through its header. Larger sizes pass.
    if (event.space_id != CLAP_CORE_EVENT_SPACE_ID || event.type != CLAP_EVENT_PARAM_VALUE ||
        event.size < sizeof(clap_event_param_value_t))
        return;
    const auto& change = reinterpret_cast<const clap_event_param_value_t&>(event);
    if (!std::isfinite(change.value))
        return;
    if (change.param_id == kBypassParamId)
    {
        SetBypassed(change.value >= 0.5);
        return;
    }
    // An unknown id becomes -1, and the null test below depends on Param() answering null for it.
    const int paramIdx = ParamIndexForHost(change.param_id);
    IPlugParameter* param = Param(paramIdx);
    if (param == nullptr || param->IsOutput())
        return;
    double plain = std::clamp(change.value, param->Min(), param->Max());
    // Stepped values drop their fraction, toward zero: 2.7 becomes 2.
    if (param->Kind() != kParamContinuous)
        plain = std::trunc(plain);
    // The value is stored before the editor and ParameterChanged are told, so both find the new
    // one.
    param->SetValue(plain);
    if (IEditor* shown = Editor())
        shown->SetControlsFromParam(paramIdx, plain, false);
    ParameterChanged(paramIdx);
}

int IPlugCLAP::ParamIndexForHost(clap_id id) const
{
    return IsPluginParam(id) ? static_cast<int>(id) : -1;
}

// Sends entries in the order they were queued, which keeps a gesture's begin, values and end in
// sequence. With a null list the queue is still emptied and its entries are discarded.
void IPlugCLAP::EmitQueued(const clap_output_events_t* out)
{
    IParamEventQueue::Entry entry;
    while (toHost.Pop(entry))
    {
        if (out == nullptr)
            continue;
        if (entry.kind == IParamEventQueue::Kind::kValue)
        {
            const clap_event_param_value_t event = ValueEvent(entry.paramId, entry.value, 0, 0);
            out->try_push(out, &event.header);
        }
        else
        {
            clap_event_param_gesture_t event{};
            const uint16_t type = entry.kind == IParamEventQueue::Kind::kGestureBegin
                                      ? CLAP_EVENT_PARAM_GESTURE_BEGIN
                                      : CLAP_EVENT_PARAM_GESTURE_END;
            event.header = {sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, type, 0};
            event.param_id = entry.paramId;
            out->try_push(out, &event.header);
        }
    }
}

void IPlugCLAP::EmitOutputReadings(const clap_output_events_t* out, std::uint32_t time)
{
    if (out == nullptr)
        return;
    // Refreshes the readings before the loop copies them into events.
    UpdateReadings();
    for (const int i : readingParams)
    {
        const IPlugParameter* param = Param(i);
        // A reading, not an edit: hosts show it and record no automation of it.
        const clap_event_param_value_t event =
            ValueEvent(static_cast<clap_id>(i), param->Value(), time, CLAP_EVENT_DONT_RECORD);
        out->try_push(out, &event.header);
    }
}
