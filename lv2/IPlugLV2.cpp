/*
 * Runs the plug-in base as an LV2 instance. Instantiate maps the URIDs, sorts the parameters into
 * controls and readings, and sets rate and block size before any audio. ConnectPort only stores
 * pointers; Run reads the control ports through ApplyControlPorts, processes the audio in pieces,
 * then writes readings and latency back. State goes through the C callbacks in the anonymous
 * namespace to SaveState and RestoreState, which share the key and type mapped in Instantiate.
 */
#include "lv2/IPlugLV2.h"

#include "lv2/LV2Features.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>

namespace
{
constexpr int kDefaultLargestBlock = 4096;

// The host's largest block from its options, or 0 when it names none.
int LargestBlockFromOptions(const LV2_Options_Option* options, LV2_URID_Map& map)
{
    if (options == nullptr)
        return 0;
    const LV2_URID maxBlock = map.map(map.handle, LV2_BUF_SIZE__maxBlockLength);
    const LV2_URID nominal = map.map(map.handle, LV2_BUF_SIZE__nominalBlockLength);
    const LV2_URID intType = map.map(map.handle, LV2_ATOM__Int);
    int found = 0;
    // The array ends at an entry with both a zero key and a null value. A maximum length returns
    // at once, while a nominal one is only remembered, so the maximum wins whichever comes first.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        // Type and size are checked before the value is read as a 32-bit integer; an option of
        // another type is skipped.
        if (o->type != intType || o->size != sizeof(std::int32_t) || o->value == nullptr)
            continue;
        const std::int32_t n = *static_cast<const std::int32_t*>(o->value);
        if (o->key == maxBlock && n > 0)
            return n;
        if (o->key == nominal && n > 0)
            found = n;
    }
    return found;
}

// The handle was made from an IPlugLV2 pointer in the descriptor's Instantiate, so it must be cast
// back to exactly that type.
LV2_State_Status SaveState(LV2_Handle h, LV2_State_Store_Function store, LV2_State_Handle handle,
                           std::uint32_t, const LV2_Feature* const*)
{
    return static_cast<IPlugLV2*>(h)->SaveState(store, handle);
}

LV2_State_Status RestoreState(LV2_Handle h, LV2_State_Retrieve_Function retrieve,
                              LV2_State_Handle handle, std::uint32_t, const LV2_Feature* const*)
{
    return static_cast<IPlugLV2*>(h)->RestoreState(retrieve, handle);
}

// Hosts keep the pointer that ExtensionData returns, so this table has static storage.
const LV2_State_Interface kStateInterface = {&SaveState, &RestoreState};
} // namespace

IPlugLV2::IPlugLV2(int nParams, const char* channelIOStr, int nPresets, const char* effect,
                   const char* product, const char* manufacturer, int vendorVersion,
                   std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api)
    : IPlugBase(nParams, channelIOStr, nPresets, effect, product, manufacturer, vendorVersion,
                uniqueCode, manufacturerCode, api),
      layout(*this), paramPorts(static_cast<std::size_t>(nParams), nullptr),
      lastSeen(static_cast<std::size_t>(nParams), std::numeric_limits<float>::quiet_NaN())
{
    ConnectInputChannels(0, InputChannelCount(), true);
    ConnectOutputChannels(0, OutputChannelCount(), true);
    if (InputChannelCount() > 0)
        CreateBypassDelayLine();
}

IPlugLV2::~IPlugLV2() = default;

bool IPlugLV2::Instantiate(const char* pluginUri, double rate, const LV2_Feature* const* features)
{
    auto* map = static_cast<LV2_URID_Map*>(FindLV2Feature(features, LV2_URID__map));
    // Written as !(rate > 0.0) so that NaN is refused too; isfinite then catches infinity.
    if (pluginUri == nullptr || !(rate > 0.0) || !std::isfinite(rate))
        return false;
    int largest = 0;
    if (map != nullptr)
    {
        stateKey = map->map(map->handle, (std::string(pluginUri) + "#state").c_str());
        chunkType = map->map(map->handle, LV2_ATOM__Chunk);
        const auto* options =
            static_cast<const LV2_Options_Option*>(FindLV2Feature(features, LV2_OPTIONS__options));
        largest = LargestBlockFromOptions(options, *map);
    }
    // The effect has defined its parameters by now: which ports a block reads and which it
    // writes stays so.
    controlParams.clear();
    // Both lists are emptied before filling, so a repeated call can't list a parameter twice.
    readingParams.clear();
    for (int i = 0; i < ParamCount(); ++i)
        (Param(i)->IsOutput() ? readingParams : controlParams).push_back(i);
    // The reset comes last so that it acts on the preset, rate and block size just set.
    LoadPreset(0);
    SetSampleRate(rate);
    SetMaxBlockSize(largest > 0 ? largest : kDefaultLargestBlock);
    ResetProcessing();
    return true;
}

void IPlugLV2::ConnectPort(std::uint32_t port, void* data)
{
    // Only the pointer is kept here; the value behind it is read or written later, in Run or
    // Activate. A null pointer disconnects the port, which is why each use tests for it.
    if (port == LV2PortLayout::kAudioIn)
        audioIn = static_cast<const float*>(data);
    else if (port == LV2PortLayout::kAudioOut)
        audioOut = static_cast<float*>(data);
    else if (port == layout.EnabledPort())
        enabledPort = static_cast<const float*>(data);
    else if (port == layout.LatencyPort())
        latencyPort = static_cast<float*>(data);
    else if (const int paramIdx = layout.ParamOfPort(port); paramIdx >= 0)
        paramPorts[static_cast<std::size_t>(paramIdx)] = static_cast<float*>(data);
}

void IPlugLV2::Activate()
{
    // The values the host set before activating are the starting point, not a change while
    // playing: the ceiling starts at its level and the latency is reported from the first block.
    IPlugLockGuard guard(PluginLock());
    ApplyControlPorts();
    ResetProcessing();
}

// The caller must hold the plug-in lock, as Activate and Run do. Ports are compared with the last
// raw port value, not with the parameter. If a port was seen at -3 and a state restore then sets
// the parameter to -6, the port still matches its -3 and the -6 stands until the host writes
// something else.
void IPlugLV2::ApplyControlPorts()
{
    for (const int i : controlParams)
    {
        const float* port = paramPorts[static_cast<std::size_t>(i)];
        if (port == nullptr)
            continue;
        const float value = *port;
        float& seen = lastSeen[static_cast<std::size_t>(i)];
        // NaN from the host is no value; the first block takes every port (seen is NaN).
        if (value == seen || std::isnan(value))
            continue;
        // The raw value is remembered, not the clamped one. Otherwise a port held outside the
        // range would differ from it in every block and trigger ParameterChanged each time.
        seen = value;
        IPlugParameter* param = Param(i);
        // The parameter is set first, so the editor and ParameterChanged both see the adjusted
        // value.
        TakePortValue(*param, value);
        if (IEditor* shown = Editor())
            shown->SetControlsFromParam(i, param->Value(), false);
        ParameterChanged(i);
    }
    // lastEnabled starts at -1, so a first port value of 0 or 1 counts as a change. The port means
    // enabled and the base wants bypassed, hence the negation: 1 gives SetBypassed(false).
    if (enabledPort != nullptr && *enabledPort != lastEnabled)
    {
        lastEnabled = *enabledPort;
        SetBypassed(!(lastEnabled > 0.5f));
    }
}

void IPlugLV2::Run(std::uint32_t nFrames)
{
    IPlugLockGuard guard(PluginLock());
    ApplyControlPorts();
    const int chunk = MaxBlockSize();
    const auto total = static_cast<std::int64_t>(nFrames);
    // With a largest block of 4096, 10000 frames run as 4096, 4096 and 1808. The 64-bit offset
    // holds any unsigned 32-bit frame count, and the chunk > 0 test prevents an endless loop,
    // since a zero step would never advance.
    for (std::int64_t offset = 0; chunk > 0 && offset < total; offset += chunk)
    {
        const int n = static_cast<int>(std::min<std::int64_t>(chunk, total - offset));
        // The base reads the input through a non-const pointer but never writes it.
        float* in = audioIn != nullptr ? const_cast<float*>(audioIn) + offset : nullptr;
        float* out = audioOut != nullptr ? audioOut + offset : nullptr;
        RunMonoBlockFloat(in, out, n);
    }
    bool readingsUpdated = false;
    for (const int i : readingParams)
    {
        float* port = paramPorts[static_cast<std::size_t>(i)];
        if (port == nullptr)
            continue;
        // The effect brings its readings up to date only when some port takes them.
        if (!readingsUpdated)
            UpdateReadings();
        readingsUpdated = true;
        *port = static_cast<float>(Param(i)->Value());
    }
    // Also reached when nFrames is 0: the audio loop is skipped, but controls have been applied
    // and the latency is still reported.
    if (latencyPort != nullptr)
        *latencyPort = static_cast<float>(LatencySamples());
}

LV2_State_Status IPlugLV2::SaveState(LV2_State_Store_Function store, LV2_State_Handle handle)
{
    IStateChunk blob;
    // A URID of 0 is never valid, so a zero stateKey means that Instantiate had no map to work
    // with.
    if (store == nullptr || stateKey == 0 || !SaveProjectState(blob))
        return LV2_STATE_ERR_UNKNOWN;
    // The blob is local, so its bytes are valid only until store returns.
    return store(handle, stateKey, blob.Data(), static_cast<std::size_t>(blob.Size()), chunkType,
                 LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE);
}

LV2_State_Status IPlugLV2::RestoreState(LV2_State_Retrieve_Function retrieve,
                                        LV2_State_Handle handle)
{
    if (retrieve == nullptr || stateKey == 0)
        return LV2_STATE_ERR_UNKNOWN;
    std::size_t size = 0;
    std::uint32_t type = 0;
    std::uint32_t flags = 0;
    const void* data = retrieve(handle, stateKey, &size, &type, &flags);
    if (data == nullptr)
        return LV2_STATE_ERR_NO_PROPERTY;
    // The type is checked before the bytes are interpreted, so a value of another type never
    // reaches LoadProjectState.
    if (type != chunkType)
        return LV2_STATE_ERR_BAD_TYPE;
    // The size is compared before the cast, and the short circuit keeps LoadProjectState from
    // getting a length that doesn't fit an int.
    if (size > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        !LoadProjectState(static_cast<const unsigned char*>(data), static_cast<int>(size)))
        return LV2_STATE_ERR_UNKNOWN;
    return LV2_STATE_SUCCESS;
}

const void* IPlugLV2::ExtensionData(const char* uri)
{
    // The URIs are compared as text, because the host's string is usually at a different address.
    return uri != nullptr && std::strcmp(uri, LV2_STATE__interface) == 0 ? &kStateInterface
                                                                         : nullptr;
}
