/*
 * Carries an effect between its host binding and its editor: it owns the parameters, presets,
 * channel slots and editor, and supplies default behaviour for an effect to override. For audio,
 * the binding sets the block size, connects channels and binds buffers; a run or bypass call then
 * passes the pointer arrays on, and float blocks go through scratch doubles on the way in and out.
 * For state, WriteState and ReadState serve both presets and projects, and restored values are
 * then shown in the editor. One lock guards parameter and state changes; nested calls take it
 * again, so its holder must be able to re-enter it.
 */
#include "framework/IPlugBase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace
{
// Cuts the text to 127 characters plus the terminator; a null text gives an empty name.
void CopyName(char (&field)[128], const char* text)
{
    std::snprintf(field, sizeof field, "%s", text != nullptr ? text : "");
}

// The slots first .. min(first + count, slot count) − 1, with first below 0 cut off.
struct SlotRange
{
    int begin;
    int end;
};

// For first −1, count 3 and 4 slots the result is 0 .. 2, that is slots 0 and 1. The end is never
// below the begin, so a range wholly outside the slots comes out empty.
SlotRange CutRange(int first, int count, int slotCount)
{
    // The sum is taken in 64 bits because first + count could overflow an int.
    const std::int64_t begin = std::max(first, 0);
    const std::int64_t end =
        std::min(static_cast<std::int64_t>(first) + count, static_cast<std::int64_t>(slotCount));
    return {static_cast<int>(begin), static_cast<int>(std::max(begin, end))};
}

// Disconnecting points the channel at its scratch at once, so the effect still has memory to read
// or write. Connecting leaves the pointer alone until a bind call sets it.
void Connect(std::vector<IChannelSlot>& slots, int first, int count, bool connected)
{
    const SlotRange range = CutRange(first, count, static_cast<int>(slots.size()));
    for (int i = range.begin; i < range.end; ++i)
    {
        IChannelSlot& slot = slots[static_cast<std::size_t>(i)];
        slot.connected = connected;
        if (!connected)
            *slot.bufferSlot = slot.scratch.data();
    }
}

// Calls action for each connected slot in the range, in channel order.
template <typename Action>
void ForConnected(std::vector<IChannelSlot>& slots, int first, int count, Action action)
{
    const SlotRange range = CutRange(first, count, static_cast<int>(slots.size()));
    for (int i = range.begin; i < range.end; ++i)
    {
        IChannelSlot& slot = slots[static_cast<std::size_t>(i)];
        if (slot.connected)
            action(slot);
    }
}

// The data array is packed: an entry is used up by a connected slot and not by a skipped one. With
// channels 0 and 2 connected out of three, data[0] goes to channel 0 and data[1] to channel 2.
void Bind(std::vector<IChannelSlot>& slots, int first, int count, double** data)
{
    if (data != nullptr)
        ForConnected(slots, first, count, [&](IChannelSlot& slot) { *slot.bufferSlot = *data++; });
}

// The 32-bit conversions into and out of the scratch buffers (an effect with a 32-bit block
// path of its own converts in its own copies instead). Widening is exact and narrowing rounds to
// the nearest float.
void Widen(const float* __restrict source, double* __restrict target, std::size_t n)
{
    for (std::size_t s = 0; s < n; ++s)
        target[s] = source[s];
}

void Narrow(const double* __restrict source, float* __restrict target, std::size_t n)
{
    for (std::size_t s = 0; s < n; ++s)
        target[s] = static_cast<float>(source[s]);
}

// The pointer array gets its full size first, because each slot keeps the address of its entry.
// Resizing that array later would leave every bufferSlot dangling.
void CreateSlots(std::vector<IChannelSlot>& slots, std::vector<double*>& pointers, int count)
{
    pointers.assign(static_cast<std::size_t>(count), nullptr);
    slots.resize(static_cast<std::size_t>(count));
    for (std::size_t i = 0; i < slots.size(); ++i)
        slots[i].bufferSlot = &pointers[i];
}

// An index inside the list replaces that name; one at or past the end appends at the next free
// place, so the list has no gaps.
void SetBusName(std::vector<std::string>& names, int idx, const char* name)
{
    if (idx < 0)
        return;
    const std::string text = name != nullptr ? name : "";
    if (static_cast<std::size_t>(idx) < names.size())
        names[static_cast<std::size_t>(idx)] = text;
    else
        names.push_back(text);
}

// The pointer belongs to the stored string and holds until that name is replaced or the list
// grows.
const char* BusName(const std::vector<std::string>& names, int idx)
{
    if (idx < 0 || static_cast<std::size_t>(idx) >= names.size())
        return nullptr;
    return names[static_cast<std::size_t>(idx)].c_str();
}

// Every scratch buffer comes out zeroed at the new size. A connected slot that points at the
// host's memory keeps its pointer.
void ResizeScratch(std::vector<IChannelSlot>& slots, int n)
{
    for (IChannelSlot& slot : slots)
    {
        // A pointer to the old scratch would dangle once it is reallocated.
        const bool usesScratch = !slot.connected || *slot.bufferSlot == slot.scratch.data();
        // The test above has to come before this line, since it compares against the old scratch
        // address.
        slot.scratch.assign(static_cast<std::size_t>(n), 0.0);
        if (usesScratch)
            *slot.bufferSlot = slot.scratch.data();
    }
}
} // namespace

IPlugBase::IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effect,
                     const char* product, const char* manufacturer, int vendorVersion,
                     std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api)
    : uniqueID(uniqueCode), manufacturerID(manufacturerCode), version(vendorVersion), apiKind(api),
      params(static_cast<std::size_t>(std::max(nParams, 0))),
      presets(static_cast<std::size_t>(std::max(nPresets, 0)))
{
    // Starts out covering every parameter. The state and preset code loops up to this count, not
    // up to ParamCount().
    storedParamCount = ParamCount();
    CopyName(effectName, effect);
    CopyName(productName, product);
    CopyName(manufacturerName, manufacturer);
    ParseChannelIO(channelIOStr);
}

IPlugBase::~IPlugBase()
{
    // The editor may still refer to the parameters while it goes.
    editor.reset();
    params.clear();
    presets.clear();
    inputSlots.clear();
    outputSlots.clear();
    channelPairings.clear();
    inputBusNames.clear();
    outputBusNames.clear();
    bypassDelayLine.reset();
}

// There is nothing to reset here; taking the lock just waits until another thread holding it has
// let go.
void IPlugBase::ResetProcessing()
{
    IPlugLockGuard guard(lock);
}

void IPlugBase::ParameterChanged(int)
{
    IPlugLockGuard guard(lock);
}

// No 32-bit path exists at this level: the buffers stay untouched and false says so.
bool IPlugBase::ProcessBlockFloat(float**, float**, int)
{
    return false;
}

// Copies each input to the output of the same index and silences outputs without an input: with 2
// inputs and 3 outputs, output 2 is zeroed. PassThrough uses this body for bypass as well.
void IPlugBase::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    if (nFrames <= 0)
        return;
    const std::size_t bytes = sizeof(double) * static_cast<std::size_t>(nFrames);
    const int nIn = InputChannelCount();
    for (int c = 0; c < OutputChannelCount(); ++c)
    {
        if (c < nIn)
        {
            // Buffers shared in place need no copy, and memmove copes with ones that partly
            // overlap.
            if (outputs[c] != inputs[c])
                std::memmove(outputs[c], inputs[c], bytes);
        }
        else
        {
            std::memset(outputs[c], 0, bytes);
        }
    }
}

void IPlugBase::ActivationChanged(bool)
{
    IPlugLockGuard guard(lock);
}

// Passes the message on unchanged, so an effect that doesn't override this lets MIDI through.
void IPlugBase::HandleMidiMessage(const IMidiMessage& msg)
{
    SendMidiMessage(msg);
}

bool IPlugBase::WriteState(IStateChunk& chunk)
{
    return SerializeParams(chunk);
}

int IPlugBase::ReadState(const IStateChunk& chunk, int startPos)
{
    return UnserializeParams(chunk, startPos);
}

void IPlugBase::ShowHostParamMenu(int, int, int) {}

// The parameter takes its value before the host and the effect hear of it, so ParameterChanged
// finds the new value in place. The host is given x as it came from the editor, not a value read
// back from the parameter.
void IPlugBase::SetParamFromEditor(int paramIdx, double x)
{
    IPlugParameter* param = Param(paramIdx);
    if (param == nullptr)
        return;
    IPlugLockGuard guard(lock);
    param->SetFromNormalized(x);
    NotifyHostParamValue(paramIdx, x);
    ParameterChanged(paramIdx);
}

// Fills the controls with the current values before the drawing surface is made. The member is set
// last, so RefreshParamControls does nothing for this editor until it is ready. A null editor
// leaves the present one in place.
void IPlugBase::AttachEditor(std::unique_ptr<IEditor> graphics)
{
    if (!graphics)
        return;
    IPlugLockGuard guard(lock);
    const int controls = graphics->ControlCount();
    for (int i = 0; i < ParamCount(); ++i)
    {
        const double normalized = params[static_cast<std::size_t>(i)].NormalizedValue();
        for (int c = 0; c < controls; ++c)
        {
            IEditorControl* control = graphics->Control(c);
            if (control == nullptr)
                continue;
            if (control->ParamIdx() == i)
                control->SetValueFromParam(normalized);
            const int auxCount = control->AuxParamCount();
            for (int k = 0; k < auxCount; ++k)
            {
                if (control->AuxParamIdx(k) == i)
                {
                    control->SetAuxValueFromParam(k, normalized);
                    // A control that binds the same parameter twice gets the value at the first of
                    // those bindings.
                    break;
                }
            }
        }
    }
    graphics->PrepareDrawing();
    editor = std::move(graphics);
}

// Raises no notice, unlike ChangeLatency, and clears an existing delay line even when the count
// stays the same.
void IPlugBase::SetLatencySamples(int samples)
{
    latency = samples;
    if (bypassDelayLine)
        bypassDelayLine->SetDelay(samples);
}

void IPlugBase::ChangeLatency(int samples)
{
    samples = std::max(samples, 0);
    // An unchanged count leaves early, which keeps the delay line's contents and spares the host a
    // notice.
    if (samples == latency.load(std::memory_order_relaxed))
        return;
    latency = samples;
    if (bypassDelayLine)
        bypassDelayLine->SetDelay(samples);
    // The latency is stored before the notice is raised, so a thread that reads the notice with
    // acquire ordering also sees the new count.
    latencyNotice.store(true, std::memory_order_release);
    LatencyChangePending();
}

// Has an effect once CreateBypassDelayLine has run; before that there is no memory to reserve.
void IPlugBase::ReserveLatency(int samples)
{
    if (bypassDelayLine)
        bypassDelayLine->Reserve(samples);
}

namespace
{
// Appends four bytes, lowest first, whatever the machine's byte order: 1 becomes 01 00 00 00. When
// the chunk can't grow nothing is written, and the caller has to notice that from the size.
void PutInt32(IStateChunk& chunk, std::int32_t value)
{
    const int at = chunk.Size();
    if (!chunk.SetSize(at + 4))
        return;
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        chunk.Data()[at + i] = static_cast<unsigned char>((u >> (8 * i)) & 0xFF);
}

// The editor-size record of the project state.
constexpr std::uint32_t kEditorSizeTag = IStateRecords::Tag("edsz");

// The reverse of PutInt32. The bytes are joined as unsigned so that a high top byte is not shifted
// into a sign bit: FE FF FF FF gives −2.
std::int32_t GetInt32(const unsigned char* bytes)
{
    std::uint32_t u = 0;
    for (int i = 0; i < 4; ++i)
        u |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
    return static_cast<std::int32_t>(u);
}
} // namespace

// The layout is the effect's own state, then a four-byte bypass flag, then the tagged records.
// LoadProjectState depends on this order.
bool IPlugBase::SaveProjectState(IStateChunk& out)
{
    IPlugLockGuard guard(lock);
    if (!WriteState(out))
        return false;
    const int flagAt = out.Size();
    PutInt32(out, Bypassed() ? 1 : 0);
    // PutInt32 returns nothing, so a size that didn't grow by four is the sign of its failure.
    if (out.Size() != flagAt + 4)
        return false;
    IStateRecords records;
    WriteStateRecords(records);
    if (const std::uint32_t size = userEditorSize.load(std::memory_order_relaxed); size != 0)
    {
        // The width sits in the upper 16 bits and the height in the lower: 0x03200258 is 800 ×
        // 600.
        const double editorSize[2] = {static_cast<double>(size >> 16),
                                      static_cast<double>(size & 0xFFFFu)};
        records.PutDoubles(kEditorSizeTag, editorSize, 2);
    }
    return records.Write(out);
}

// Finds where the bypass flag lies by writing the current state and taking its length n. Data
// shorter than n + 4 bytes is refused before any value changes; what follows the flag is read as
// records, possibly none.
bool IPlugBase::LoadProjectState(const unsigned char* data, int size)
{
    IPlugLockGuard guard(lock);
    // The chunk's length is the one this version writes.
    IStateChunk chunk;
    WriteState(chunk);
    const int n = chunk.Size();
    if (data == nullptr || n <= 0 || size < n + 4)
        return false;
    // The chunk already has n bytes from the write above, so the saved state replaces the current
    // one without resizing.
    std::memcpy(chunk.Data(), data, static_cast<std::size_t>(n));
    ReadState(chunk, 0);
    SetBypassed(GetInt32(data + n) != 0);
    IStateRecords records;
    records.Read(data + n + 4, size - n - 4);
    ReadStateRecords(records);
    double editorSize[2] = {0.0, 0.0};
    if (records.GetDoubles(kEditorSizeTag, editorSize, 2))
    {
        const auto dimension = [](double v) {
            // Refuses NaN, infinity and anything outside 1 up to 65536, so the value fits its 16
            // bits; a fraction is dropped, 800.7 becoming 800.
            return std::isfinite(v) && v >= 1.0 && v < 65536.0 ? static_cast<std::uint32_t>(v) : 0u;
        };
        const std::uint32_t w = dimension(editorSize[0]);
        const std::uint32_t h = dimension(editorSize[1]);
        // The size is just set aside here; ApplyLoadedEditorSize hands it to the editor later.
        if (w != 0 && h != 0)
            loadedEditorSize.store(w << 16 | h, std::memory_order_release);
    }
    RefreshParamControls();
    return true;
}

// Zero stands for no chosen size, so a width or height of 0 or less clears the stored one and the
// next save leaves the record out.
void IPlugBase::EditorUserSizeChanged(int width, int height)
{
    const auto w = static_cast<std::uint32_t>(std::clamp(width, 0, 0xFFFF));
    const auto h = static_cast<std::uint32_t>(std::clamp(height, 0, 0xFFFF));
    userEditorSize.store(w != 0 && h != 0 ? w << 16 | h : 0u, std::memory_order_relaxed);
}

// True means the window's size really changed, not merely that a size was waiting.
bool IPlugBase::ApplyLoadedEditorSize()
{
    if (loadedEditorSize.load(std::memory_order_relaxed) == 0)
        return false;
    // The exchange takes the size away, so it is applied at most once; without an editor it is
    // used up all the same. The plain load above avoids this write when nothing waits.
    const std::uint32_t size = loadedEditorSize.exchange(0, std::memory_order_acquire);
    if (size == 0 || !editor)
        return false;
    const int w = editor->WindowWidth();
    const int h = editor->WindowHeight();
    return editor->SetUserSize(static_cast<int>(size >> 16), static_cast<int>(size & 0xFFFFu)) &&
           (editor->WindowWidth() != w || editor->WindowHeight() != h);
}

// Sends plain values, not normalised ones, hence the false; each parameter normalises its own.
void IPlugBase::RefreshParamControls()
{
    if (!editor)
        return;
    for (int i = 0; i < ParamCount(); ++i)
        editor->SetControlsFromParam(i, params[static_cast<std::size_t>(i)].Value(), false);
}

void IPlugBase::SetMaxBlockSize(int n)
{
    n = std::clamp(n, 0, kLargestBlock);
    // Setting the same size again keeps the scratch contents and allocates nothing.
    if (n == maxBlockSize)
        return;
    ResizeScratch(inputSlots, n);
    ResizeScratch(outputSlots, n);
    maxBlockSize = n;
}

void IPlugBase::SetHost(HostKind kind, int versionOfHost)
{
    hostKind = kind;
    hostVersion = versionOfHost;
}

IPlugParameter* IPlugBase::Param(int paramIdx)
{
    if (paramIdx < 0 || paramIdx >= ParamCount())
        return nullptr;
    return &params[static_cast<std::size_t>(paramIdx)];
}

const IPlugParameter* IPlugBase::Param(int paramIdx) const
{
    if (paramIdx < 0 || paramIdx >= ParamCount())
        return nullptr;
    return &params[static_cast<std::size_t>(paramIdx)];
}

// Writes plain values in index order with no count or tags, so the parameter order and
// storedParamCount are themselves the format. Reordering parameters would make old states load
// into the wrong ones.
bool IPlugBase::SerializeParams(IStateChunk& chunk)
{
    IPlugLockGuard guard(lock);
    for (int i = 0; i < storedParamCount; ++i)
    {
        if (!chunk.PutDouble(params[static_cast<std::size_t>(i)].Value()))
            return false;
    }
    return true;
}

// Returns the position after the last value, or a negative one when the chunk ran out. Values read
// before that point stay applied, and the remaining parameters keep what they had.
int IPlugBase::UnserializeParams(const IStateChunk& chunk, int startPos)
{
    IPlugLockGuard guard(lock);
    int pos = startPos < 0 ? -1 : startPos;
    for (int i = 0; i < storedParamCount; ++i)
    {
        IPlugParameter& param = params[static_cast<std::size_t>(i)];
        if (pos < 0)
            break;
        double v = 0.0;
        pos = chunk.GetDouble(v, pos);
        // A NaN would pass both range tests and reach the processing; keep the current value.
        if (pos < 0 || std::isnan(v))
            continue;
        if (param.Min() > v)
            v = param.Min();
        else if (v > param.Max())
            v = param.Max();
        param.SetValue(v);
    }
    // Runs after all values are in place, so an effect that derives something from several
    // parameters sees the complete set. It also runs when reading stopped early.
    for (int i = 0; i < storedParamCount; ++i)
        ParameterChanged(i);
    return pos;
}

// Takes the first slot not yet filled and drops the preset when there is none. Parameters beyond
// count get their defaults: with 3 values for 5 parameters, the last two are defaults.
void IPlugBase::AddPresetValues(const char* name, const double* values, int count)
{
    auto slot = std::find_if(presets.begin(), presets.end(),
                             [](const IPresetSlot& p) { return !p.initialized; });
    if (slot == presets.end())
        return;
    slot->initialized = true;
    std::snprintf(slot->name, sizeof slot->name, "%s", name != nullptr ? name : "");
    for (int i = 0; i < storedParamCount; ++i)
    {
        const double v = i < count ? values[i] : params[static_cast<std::size_t>(i)].Default();
        slot->chunk.PutDouble(v);
    }
}

// Choosing an empty slot doesn't change the sound: the slot is named and filled from the current
// state. A filled slot is read back into the parameters.
bool IPlugBase::LoadPreset(int presetIdx)
{
    if (presetIdx < 0 || presetIdx >= PresetCount())
        return false;
    // Held so that filling an empty slot can't interleave with a load of the same slot from the
    // audio thread; the state read takes it again.
    IPlugLockGuard guard(lock);
    IPresetSlot& slot = presets[static_cast<std::size_t>(presetIdx)];
    bool ok = false;
    if (!slot.initialized)
    {
        slot.initialized = true;
        // Numbers the new preset by how many names contain the text already: after two such slots
        // the next is "user preset 3".
        int named = 0;
        for (const IPresetSlot& p : presets)
        {
            if (std::strstr(p.name, "user preset") != nullptr)
                ++named;
        }
        std::snprintf(slot.name, sizeof slot.name, "%s %d", "user preset", named + 1);
        ok = WriteState(slot.chunk);
    }
    else
    {
        // ReadState gives the position it reached, so zero or a negative number counts as failure
        // and skips the notifications below.
        ok = ReadState(slot.chunk, 0) > 0;
    }
    if (ok)
    {
        PresetRestored();
        RefreshParamControls();
    }
    return ok;
}

const char* IPlugBase::PresetName(int presetIdx) const
{
    if (presetIdx < 0 || presetIdx >= PresetCount())
        return nullptr;
    return presets[static_cast<std::size_t>(presetIdx)].name;
}

// Takes the channel counts and latency as they are now, and replaces any earlier line along with
// its contents.
void IPlugBase::CreateBypassDelayLine()
{
    bypassDelayLine =
        std::make_unique<IBypassDelayLine>(InputChannelCount(), OutputChannelCount(), latency);
}

// A negative count matches anything. With the pairings 1-1 and 2-2, asking for (−1, 2) succeeds,
// while (1, 2) fails because both sides must match in the same pairing.
bool IPlugBase::LegalIO(int nIn, int nOut) const
{
    for (const IChannelPairing& pairing : channelPairings)
    {
        if ((nIn < 0 || nIn == pairing.inputs) && (nOut < 0 || nOut == pairing.outputs))
            return true;
    }
    return false;
}

IChannelSlot* IPlugBase::InputSlot(int channel)
{
    if (channel < 0 || channel >= InputChannelCount())
        return nullptr;
    return &inputSlots[static_cast<std::size_t>(channel)];
}

IChannelSlot* IPlugBase::OutputSlot(int channel)
{
    if (channel < 0 || channel >= OutputChannelCount())
        return nullptr;
    return &outputSlots[static_cast<std::size_t>(channel)];
}

void IPlugBase::SetInputBusName(int idx, const char* name)
{
    // Input names stop at index 1, so at most two are kept; output names have no such limit.
    if (idx > 1)
        return;
    SetBusName(inputBusNames, idx, name);
}

void IPlugBase::SetOutputBusName(int idx, const char* name)
{
    SetBusName(outputBusNames, idx, name);
}

const char* IPlugBase::InputBusName(int idx) const
{
    return BusName(inputBusNames, idx);
}

const char* IPlugBase::OutputBusName(int idx) const
{
    return BusName(outputBusNames, idx);
}

void IPlugBase::ConnectInputChannels(int first, int count, bool connected)
{
    Connect(inputSlots, first, count, connected);
}

void IPlugBase::ConnectOutputChannels(int first, int count, bool connected)
{
    Connect(outputSlots, first, count, connected);
}

void IPlugBase::BindInputBuffers(int first, int count, double** data)
{
    Bind(inputSlots, first, count, data);
}

void IPlugBase::BindOutputBuffers(int first, int count, double** data)
{
    Bind(outputSlots, first, count, data);
}

// Converts at bind time, so the host's samples must be in the buffers before this call. The effect
// then reads the doubles in scratch.
void IPlugBase::BindInputBuffersFloat(int first, int count, float** data, int nFrames)
{
    if (data == nullptr)
        return;
    ForConnected(inputSlots, first, count,
                 [&](IChannelSlot& slot)
                 {
                     const float* source = *data++;
                     // Caps the count at the scratch size: 600 frames with a scratch of 512
                     // convert 512.
                     const std::size_t n = std::min(static_cast<std::size_t>(std::max(nFrames, 0)),
                                                    slot.scratch.size());
                     Widen(source, slot.scratch.data(), n);
                     *slot.bufferSlot = slot.scratch.data();
                 });
}

// Nothing is converted yet. The effect writes to scratch, and the host's address is kept for
// ConvertOutputsToFloat after the block.
void IPlugBase::BindOutputBuffersFloat(int first, int count, float** data)
{
    if (data == nullptr)
        return;
    ForConnected(outputSlots, first, count,
                 [&](IChannelSlot& slot)
                 {
                     *slot.bufferSlot = slot.scratch.data();
                     slot.hostFloatBuffer = *data++;
                 });
}

void IPlugBase::RunBlock(int nFrames)
{
    const int n = BlockFrames(nFrames);
    if (n > 0)
        ProcessBlock(InputPointers(), OutputPointers(), n);
}

// The float bind calls have to come first, since they widen the inputs and record where the
// outputs go.
void IPlugBase::RunBlockFloat(int nFrames)
{
    RunBlock(nFrames);
    ConvertOutputsToFloat(nFrames);
}

void IPlugBase::BypassBlock(int nFrames)
{
    const int n = BlockFrames(nFrames);
    if (n == 0)
        return;
    // With no latency, or no delay line to make up for it, the input goes straight through.
    if (latency != 0 && bypassDelayLine)
        bypassDelayLine->ProcessBlock(InputPointers(), OutputPointers(), n);
    else
        PassThrough(n);
}

void IPlugBase::BypassBlockFloat(int nFrames)
{
    BypassBlock(nFrames);
    ConvertOutputsToFloat(nFrames);
}

// What ConnectInputChannels, the binding and ConnectOutputChannels do for channel 0 of each
// side, written out for one slot each: a disconnected channel, and every float channel, reads
// and writes its scratch buffer; a connected float output is narrowed into the host's buffer
// after the block. The run is RunBlock's (and RunBlockFloat's) written out for the one output
// slot. The usual block never comes here: the inline forms in the header take it.
void IPlugBase::RunMonoBlockGeneral(double* in, double* out, int nFrames)
{
    if (inputSlots.size() != 1 || outputSlots.size() != 1)
        return;
    IChannelSlot& input = inputSlots.front();
    input.connected = in != nullptr;
    *input.bufferSlot = in != nullptr ? in : input.scratch.data();
    IChannelSlot& output = outputSlots.front();
    output.connected = out != nullptr;
    *output.bufferSlot = out != nullptr ? out : output.scratch.data();
    // Bypass is tested after the pointers are set, because BypassBlock reads and writes through
    // the same two entries.
    if (Bypassed())
    {
        BypassBlock(nFrames);
        return;
    }
    const int n = BlockFrames(nFrames);
    if (n > 0)
        ProcessBlock(inputPointers.data(), outputPointers.data(), n);
}

void IPlugBase::RunMonoBlockFloatByScratch(float* in, float* out, int nFrames)
{
    if (inputSlots.size() != 1 || outputSlots.size() != 1)
        return;
    IChannelSlot& input = inputSlots.front();
    input.connected = in != nullptr;
    double* scratch = input.scratch.data();
    if (in != nullptr)
    {
        Widen(in, scratch,
              std::min(static_cast<std::size_t>(std::max(nFrames, 0)), input.scratch.size()));
    }
    *input.bufferSlot = scratch;
    IChannelSlot& output = outputSlots.front();
    output.connected = out != nullptr;
    *output.bufferSlot = output.scratch.data();
    // A null output leaves the previous address in the slot; connected, cleared above, stops
    // anything from being written through it.
    if (out != nullptr)
        output.hostFloatBuffer = out;
    // BypassBlockFloat narrows the output itself, so this path returns before the conversion
    // below.
    if (Bypassed())
    {
        BypassBlockFloat(nFrames);
        return;
    }
    const int n = BlockFrames(nFrames);
    if (n > 0)
        ProcessBlock(inputPointers.data(), outputPointers.data(), n);
    // Read after the block, as ConvertOutputsToFloat does.
    if (output.connected && output.hostFloatBuffer != nullptr)
        Narrow(*output.bufferSlot, output.hostFloatBuffer, static_cast<std::size_t>(n));
}

// Zeroes the contents without changing sizes, so the pointers into scratch remain valid.
void IPlugBase::ClearScratchBuffers()
{
    for (IChannelSlot& slot : inputSlots)
        std::fill(slot.scratch.begin(), slot.scratch.end(), 0.0);
    for (IChannelSlot& slot : outputSlots)
        std::fill(slot.scratch.begin(), slot.scratch.end(), 0.0);
}

// Reads pairings separated by spaces and makes enough slots for the largest count on each side,
// taken separately: "1-2 2-1" gives two pairings, two inputs and two outputs. A null string gives
// no pairings and no channels.
void IPlugBase::ParseChannelIO(const char* channelIOStr)
{
    int maxIn = 0;
    int maxOut = 0;
    const char* token = channelIOStr;
    while (token != nullptr)
    {
        IChannelPairing pairing;
        // Numbers that can't be read stay at the pairing's initial 0, so "1" alone becomes 1-0.
        std::sscanf(token, "%d-%d", &pairing.inputs, &pairing.outputs);
        channelPairings.push_back(pairing);
        maxIn = std::max(maxIn, pairing.inputs);
        maxOut = std::max(maxOut, pairing.outputs);
        token = std::strchr(token, ' ');
        if (token != nullptr)
            ++token;
    }
    // The slots are made once, after the loop, when the final counts are known and the pointer
    // arrays no longer need to grow.
    CreateSlots(inputSlots, inputPointers, maxIn);
    CreateSlots(outputSlots, outputPointers, maxOut);
}

// The qualified name calls the plain copy in this class. An unqualified call would reach the
// effect's override and process the signal during bypass.
void IPlugBase::PassThrough(int nFrames)
{
    IPlugBase::ProcessBlock(InputPointers(), OutputPointers(), nFrames);
}

void IPlugBase::ConvertOutputsToFloat(int nFrames)
{
    const int n = BlockFrames(nFrames);
    for (IChannelSlot& slot : outputSlots)
    {
        // Skips outputs the host left disconnected and ones that never had a float buffer bound.
        if (!slot.connected || slot.hostFloatBuffer == nullptr)
            continue;
        Narrow(*slot.bufferSlot, slot.hostFloatBuffer, static_cast<std::size_t>(n));
    }
}
