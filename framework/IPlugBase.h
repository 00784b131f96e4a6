#pragma once
#include "framework/HostKind.h"
#include "framework/IBypassDelayLine.h"
#include "framework/IChannelPairing.h"
#include "framework/IChannelSlot.h"
#include "framework/IEditor.h"
#include "framework/IEditorControl.h"
#include "framework/IMidiMessage.h"
#include "framework/IPlugLock.h"
#include "framework/IPlugParameter.h"
#include "framework/IPresetSlot.h"
#include "framework/IStateChunk.h"
#include "framework/IStateRecords.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The host-independent core of a plug-in object: identity, parameters, presets, the state chunk,
// the attached editor, the channel configuration and the dispatch of audio blocks, and one
// recursive lock.
//
// An effect derives from it (through a host binding) and overrides the three hooks that follow
// the destructor; a binding implements the host services that have no default.
//
// The plug-in lock orders parameter changes, state and preset loads and saves against block
// processing:
// - the binding holds it for a whole block on the audio thread (host parameter changes and
//   preset changes that arrive with the block included);
// - SerializeParams, UnserializeParams, SetParamFromEditor, AttachEditor and LoadPreset hold it;
// - the default ResetProcessing, ParameterChanged and ActivationChanged, and an effect's
//   overrides, take it again inside (it is recursive).
// The host's setParamNormalized stores a parameter value without it (IPlugParameter keeps the
// value atomic); RefreshParamControls and the editor read values without it.
//
// State chunk: the plain value of every stored parameter (the leading StoredParamCount ones), in
// index order, 8 bytes each (IEEE-754 binary64, little-endian). No header, version or count: five
// parameters make 40 bytes. The project state a host keeps (SaveProjectState) is that chunk, a
// 4-byte bypass flag, then tagged records (IStateRecords) for every setting added since.
class IPlugBase
{
public:
    // Creates nParams undefined parameters and nPresets empty preset slots (named "empty"), and
    // the channel slots of the channel I/O string: tokens "<inputs>-<outputs>" separated by single
    // spaces, for example "1-1" or "1-1 2-2". apiKind names the binding (1 for VST3).
    IPlugBase(int nParams, const char* channelIOStr, int nPresets, const char* effectName,
              const char* productName, const char* manufacturerName, int version,
              std::uint32_t uniqueID, std::uint32_t manufacturerID, int apiKind);
    // Destroys the editor first, then the parameters, presets, channel slots, pairings, bus names,
    // bypass delay line and last the lock.
    virtual ~IPlugBase();
    IPlugBase(const IPlugBase&) = delete;
    IPlugBase& operator=(const IPlugBase&) = delete;

    // --- Hooks an effect overrides ---------------------------------------------------------------
    // [main thread, not processing] The sample rate or block size changed: retune and clear
    // histories. Default: takes and releases the lock.
    virtual void ResetProcessing();
    // [any thread, lock held or taken] Parameter paramIdx has a new value. Default: takes and
    // releases the lock.
    virtual void ParameterChanged(int paramIdx);
    // [audio thread, lock held] Processes one block: one array of nFrames doubles per channel;
    // inputs or outputs is nullptr when there are no channels in that direction. Default: output
    // c is a copy of input c, and outputs without an input are zeros.
    virtual void ProcessBlock(double** inputs, double** outputs, int nFrames);
    // [audio thread, lock held] The same block on the host's 32-bit buffers, for an effect that
    // reads and writes them without the scratch buffers: it must give exactly the samples that
    // ProcessBlock on the widened input, narrowed afterwards, gives. Returns false when it
    // doesn't handle the block (the default), which then goes through the scratch buffers. Only
    // the one-channel dispatch (RunMonoBlockFloat) offers it, with both channels connected and
    // the effect not bypassed.
    virtual bool ProcessBlockFloat(float** inputs, float** outputs, int nFrames);

    // [audio thread, lock held] Brings the readings (output parameters) up to date with the last
    // block; a binding calls it right before it reports them to the host, so that a host that
    // takes none costs the effect nothing. Default: nothing.
    virtual void UpdateReadings() {}

    // --- Notifications with an empty default -----------------------------------------------------
    // [UI thread] The editor window opened, or is about to close.
    virtual void EditorOpened() {}
    virtual void EditorClosed() {}
    // [main thread] Default: takes and releases the lock.
    virtual void ActivationChanged(bool active);
    // [audio thread, lock held] Default: passes msg to SendMidiMessage.
    virtual void HandleMidiMessage(const IMidiMessage& msg);
    // Writes (appends) the state to chunk; default SerializeParams. False when it can't grow.
    virtual bool WriteState(IStateChunk& chunk);
    // Reads the state from chunk at startPos; default UnserializeParams. Returns the position
    // after what was read, or −1 when the chunk ended early.
    virtual int ReadState(const IStateChunk& chunk, int startPos);
    // Adds the effect's own records to the project state (default: none).
    virtual void WriteStateRecords(IStateRecords& records) { (void)records; }
    // Reads them back from a loaded project state, under the lock. records is empty for a state
    // saved without them: each setting they hold then returns to its default. Default: nothing.
    virtual void ReadStateRecords(const IStateRecords& records) { (void)records; }
    // [main thread] The binding has stored the host kind and version.
    virtual void HostIdentified() {}
    // [UI thread] Asks the host to show its menu for a parameter at (x, y) in editor pixels.
    virtual void ShowHostParamMenu(int paramIdx, int x, int y);

    // --- Editor and host services ----------------------------------------------------------------
    // [UI thread] A control sets parameter paramIdx to normalised x: under the lock, the value is
    // set, the host is told x itself (not the rounded value) and ParameterChanged runs. An index
    // outside the parameters is ignored.
    virtual void SetParamFromEditor(int paramIdx, double x);
    // [UI thread] Host services the binding supplies: an edit gesture starts, a value is sent to
    // the host's automation, the gesture ends.
    virtual void NotifyHostEditBegin(int paramIdx) = 0;
    virtual void NotifyHostParamValue(int paramIdx, double normalized) = 0;
    virtual void NotifyHostEditEnd(int paramIdx) = 0;
    virtual HostKind GetHostKind() const { return hostKind; }
    virtual int GetApiKind() const { return apiKind; }
    // [UI thread] The editor changed its size; the binding asks the host to resize its view.
    virtual void EditorSizeChanged(int width, int height) = 0;
    // [UI thread] The user asks, inside the editor (its resize grip), for a new window size:
    // the binding asks the host to resize its view to it. True when the host took the size, and
    // the editor then takes it; false leaves the editor as it is (a host that can't resize).
    // Default: EditorSizeChanged, taken as granted.
    virtual bool RequestEditorSize(int width, int height)
    {
        EditorSizeChanged(width, height);
        return true;
    }
    // [UI thread] The editor took a size the user chose (window pixels); the project state keeps
    // it in an editor-size record from now on.
    void EditorUserSizeChanged(int width, int height);
    // [UI thread] Hands the editor the size a loaded project state holds (SetUserSize), once per
    // load; the editor's timer tick and a binding about to show or measure the editor call it.
    // True when the editor's window size changed with it.
    bool ApplyLoadedEditorSize();
    // [constructing thread] Takes ownership of the editor. Under the lock, every control bound to a
    // parameter (directly or as an auxiliary binding) first shows that parameter's normalised
    // value, then the editor prepares its drawing surface. A null editor changes nothing.
    virtual void AttachEditor(std::unique_ptr<IEditor> graphics);
    // [main thread, not processing] Sets the latency; the bypass delay line (when there is one)
    // takes it as its delay and is cleared. The binding's override also tells the host.
    virtual void SetLatencySamples(int samples);
    // [any thread, lock held; also the audio thread] The effect's latency changes now: the base's
    // value and the bypass delay line's delay follow at once (without allocating while the delay
    // stays within ReserveLatency's), a notice for the host is marked pending, and then
    // LatencyChangePending runs. Nothing happens when the latency stays.
    void ChangeLatency(int samples);
    // [main thread, not processing] Makes room in the bypass delay line for latencies up to
    // samples, so that ChangeLatency never allocates.
    void ReserveLatency(int samples);
    // [any thread, lock held] ChangeLatency marked a notice: a binding schedules TakeLatencyNotice
    // on its main thread here (default: nothing; the binding checks at its own occasions).
    virtual void LatencyChangePending() {}
    // [main thread] True once for each pending latency notice; the binding then tells the host.
    bool TakeLatencyNotice() { return latencyNotice.exchange(false, std::memory_order_acq_rel); }
    // Whether a change of parameter paramIdx may change the latency. A binding whose host stores
    // values on its main thread applies such a change there at once (ParameterChanged under the
    // lock), so that it can tell the host; the others wait for the next block. Default: none.
    virtual bool ParamAffectsLatency(int paramIdx) const
    {
        (void)paramIdx;
        return false;
    }
    // [audio thread] Sends a MIDI message to the host; true when it went out.
    virtual bool SendMidiMessage(const IMidiMessage& msg) = 0;
    // [any thread] Shows every parameter's value in the attached editor's controls. Takes no lock.
    virtual void RefreshParamControls();
    // A preset was loaded (before the controls are refreshed).
    virtual void PresetRestored() {}
    // [main thread, not processing] Sizes the scratch buffers to n doubles (a negative n counts as
    // 0, one above kLargestBlock as kLargestBlock: longer host blocks are processed in pieces, so
    // a host that names an absurd maximum gets no allocation it can't have) and zeros them;
    // nothing happens when n is the current size.
    static constexpr int kLargestBlock = 1 << 16;
    virtual void SetMaxBlockSize(int n);

    // --- Identity -------------------------------------------------------------------------------
    const char* EffectName() const { return effectName; }
    const char* ProductName() const { return productName; }
    const char* ManufacturerName() const { return manufacturerName; }
    std::uint32_t UniqueID() const { return uniqueID; }
    std::uint32_t ManufacturerID() const { return manufacturerID; }
    int Version() const { return version; } // 0x00010000 is 1.0.0
    int HostVersion() const { return hostVersion; }
    // [main thread] Written by the binding once it has identified the host.
    void SetHost(HostKind kind, int versionOfHost);
    bool IsInstrument() const { return isInstrument; }
    bool AcceptsMidi() const { return acceptsMidi; }
    IPlugLock& PluginLock() { return lock; }

    // --- Parameters, state and presets -----------------------------------------------------------
    // The record for paramIdx, or nullptr outside 0 .. ParamCount() − 1.
    IPlugParameter* Param(int paramIdx);
    const IPlugParameter* Param(int paramIdx) const;
    int ParamCount() const { return static_cast<int>(params.size()); }
    // The leading parameters that the state chunk and the presets hold (all unless the effect
    // sets fewer): those defined later, and readings, are kept elsewhere or not at all.
    int StoredParamCount() const { return storedParamCount; }
    // [constructing thread] Only the first count parameters go into the state chunk and presets.
    void SetStoredParamCount(int count) { storedParamCount = std::clamp(count, 0, ParamCount()); }
    // Distinct group names; the binding fills it when it registers the parameters. The texts are
    // the parameters' own.
    std::vector<const char*>& ParamGroups() { return paramGroups; }
    // [main thread, takes the lock] The project state: the state chunk (WriteState), the bypass
    // flag as a 4-byte little-endian integer, then the records of WriteStateRecords and, once the
    // user has chosen the editor's size, the editor-size record ("edsz": width and height in
    // window pixels, two doubles). False when out can't grow.
    bool SaveProjectState(IStateChunk& out);
    // [main thread, takes the lock] Reads a project state: the chunk (ReadState, which clamps),
    // the bypass flag, then whatever records follow (none in a state of the first release) for
    // ReadStateRecords; then the editor's controls show the values. False, changing nothing, when
    // data holds less than the chunk and the flag; a cut record after them is dropped. An
    // editor-size record waits for the UI thread (ApplyLoadedEditorSize); without one the
    // editor keeps its size.
    bool LoadProjectState(const unsigned char* data, int size);
    // Appends every stored parameter value to chunk, under the lock. False when the chunk can't
    // grow; the values written before stay.
    bool SerializeParams(IStateChunk& chunk);
    // Reads one value per stored parameter from startPos on, under the lock, clamping each to its
    // range; a stored NaN keeps the parameter's current value. Parameters past the end of the
    // chunk keep theirs. ParameterChanged then runs for every stored parameter. Returns the
    // position after the last value, or −1 when the chunk ended early.
    int UnserializeParams(const IStateChunk& chunk, int startPos);
    // Fills the first empty preset slot with name and one value per stored parameter, in order,
    // stored as given (they are clamped when the preset loads). A parameter without a value gets
    // its default; extra values are ignored. With every slot filled nothing happens.
    template <typename... Values> void AddPreset(const char* name, Values... values)
    {
        const double list[sizeof...(Values) + 1] = {static_cast<double>(values)...};
        AddPresetValues(name, list, static_cast<int>(sizeof...(Values)));
    }
    void AddPresetValues(const char* name, const double* values, int count);
    // Loads preset presetIdx, under the lock. An empty slot instead captures the current values
    // and is named "user preset N" (N counts the slots already named so). On success calls
    // PresetRestored and RefreshParamControls. False for an index outside the slots, or when the
    // slot's chunk holds no complete value.
    bool LoadPreset(int presetIdx);
    int PresetCount() const { return static_cast<int>(presets.size()); }
    // The preset's name, or nullptr outside the slots.
    const char* PresetName(int presetIdx) const;

    // --- Editor and processing state -------------------------------------------------------------
    // The attached editor, owned by the base; nullptr before AttachEditor.
    IEditor* Editor() { return editor.get(); }
    double SampleRate() const { return sampleRate; }
    void SetSampleRate(double rate) { sampleRate = rate; }
    int MaxBlockSize() const { return maxBlockSize; }
    // [any thread] The audio thread may change it (ChangeLatency) while the host's main thread
    // reads it.
    int LatencySamples() const { return latency.load(std::memory_order_relaxed); }
    // [any thread] The audio thread writes the flag under the lock while the host's main thread
    // may read it without (getParamNormalized of the bypass switch): a relaxed atomic.
    bool Bypassed() const { return bypassed.load(std::memory_order_relaxed); }
    void SetBypassed(bool flag) { bypassed.store(flag, std::memory_order_relaxed); }
    // [binding constructor] Creates the bypass delay line for the channel counts, with the current
    // latency as its delay. The binding does this when there is at least one input channel.
    void CreateBypassDelayLine();
    IBypassDelayLine* BypassDelayLine() { return bypassDelayLine.get(); }

    // --- Channels --------------------------------------------------------------------------------
    int InputChannelCount() const { return static_cast<int>(inputSlots.size()); }
    int OutputChannelCount() const { return static_cast<int>(outputSlots.size()); }
    // Exactly one input and one output channel: the block goes through RunMonoBlock(Float).
    bool IsMonoIO() const { return inputSlots.size() == 1 && outputSlots.size() == 1; }
    const std::vector<IChannelPairing>& ChannelPairings() const { return channelPairings; }
    // True when some pairing matches; a negative count matches any.
    bool LegalIO(int nIn, int nOut) const;
    // The channel slot, or nullptr outside the channels.
    IChannelSlot* InputSlot(int channel);
    IChannelSlot* OutputSlot(int channel);
    // Input bus names: index 0 main, 1 auxiliary; a higher index is ignored. A name replaces the
    // one at idx, or is appended when idx is at or past the end. Output bus names have no limit.
    void SetInputBusName(int idx, const char* name);
    void SetOutputBusName(int idx, const char* name);
    // The bus name, or nullptr when there is none.
    const char* InputBusName(int idx) const;
    const char* OutputBusName(int idx) const;

    // --- Block dispatch: [audio thread, lock held], in this order for every block ---------------
    // Connections, input binding, output binding, then one run or bypass. Ranges are cut at the
    // channel count. A disconnected channel reads and writes its scratch buffer.
    void ConnectInputChannels(int first, int count, bool connected);
    void ConnectOutputChannels(int first, int count, bool connected);
    // Connected slots in the range take the next pointer of data; data advances only for them.
    void BindInputBuffers(int first, int count, double** data);
    void BindOutputBuffers(int first, int count, double** data);
    // Float input is widened into the scratch buffers; float output is written to scratch and
    // narrowed into the host's buffers after the block.
    void BindInputBuffersFloat(int first, int count, float** data, int nFrames);
    void BindOutputBuffersFloat(int first, int count, float** data);
    // Runs the effect's ProcessBlock; the Float forms then convert connected outputs to the host's
    // float buffers. Bypass runs the delay line when there is a latency, else the plain copy of
    // the default ProcessBlock (never the effect's).
    //
    // Every one of these handles at most MaxBlockSize() frames, the length of the scratch buffers:
    // the binding splits longer host blocks. Frames past that are left untouched, and with a max
    // block size of 0 (processing never set up) nothing is processed.
    void RunBlock(int nFrames);
    void RunBlockFloat(int nFrames);
    void BypassBlock(int nFrames);
    void BypassBlockFloat(int nFrames);
    // The whole dispatch for an effect with exactly one input and one output channel, in one
    // call: each channel connected when its buffer is not null and bound to it, then one run or
    // bypass. Nothing happens for another channel count.
    //
    // Inline because they run for every host block: the usual block (both channels present, not
    // bypassed, the effect taking floats itself for 32-bit buffers) costs no call beyond the
    // effect's own; anything else takes the general form.
    void RunMonoBlock(double* in, double* out, int nFrames)
    {
        if (IsPlainMonoBlock(in, out, nFrames))
        {
            BindMonoSlots(in, out);
            ProcessBlock(inputPointers.data(), outputPointers.data(), nFrames);
            return;
        }
        RunMonoBlockGeneral(in, out, nFrames);
    }
    void RunMonoBlockFloat(float* in, float* out, int nFrames)
    {
        if (IsPlainMonoBlock(in, out, nFrames))
        {
            // The slots are bound as the scratch route binds them; the input scratch buffer
            // keeps what it held.
            BindMonoSlots(inputSlots.front().scratch.data(), outputSlots.front().scratch.data());
            outputSlots.front().hostFloatBuffer = out;
            if (ProcessBlockFloat(&in, &out, nFrames))
                return;
        }
        RunMonoBlockFloatByScratch(in, out, nFrames);
    }
    // Zeros every scratch buffer.
    void ClearScratchBuffers();

protected:
    void SetIsInstrument(bool flag) { isInstrument = flag; }
    void SetAcceptsMidi(bool flag) { acceptsMidi = flag; }

private:
    void ParseChannelIO(const char* channelIOStr);
    int BlockFrames(int nFrames) const { return std::min(std::max(nFrames, 0), maxBlockSize); }
    // Both buffers present, a block the scratch buffers hold, one channel each way, not bypassed.
    bool IsPlainMonoBlock(const void* in, const void* out, int nFrames) const
    {
        return in != nullptr && out != nullptr && nFrames > 0 && nFrames <= maxBlockSize &&
               IsMonoIO() && !Bypassed();
    }
    // Connects the one input and the one output channel and points their slots at these.
    void BindMonoSlots(double* in, double* out)
    {
        IChannelSlot& input = inputSlots.front();
        IChannelSlot& output = outputSlots.front();
        input.connected = true;
        *input.bufferSlot = in;
        output.connected = true;
        *output.bufferSlot = out;
    }
    // RunMonoBlock for any other block: a missing buffer, a bypassed effect, a length outside
    // 1 to the max block size, another channel count.
    void RunMonoBlockGeneral(double* in, double* out, int nFrames);
    // RunMonoBlockFloat through the scratch buffers (widen, ProcessBlock or bypass, narrow), for
    // the blocks the fast form doesn't take or an effect without a 32-bit path.
    void RunMonoBlockFloatByScratch(float* in, float* out, int nFrames);
    void PassThrough(int nFrames);
    void ConvertOutputsToFloat(int nFrames);
    double** InputPointers() { return inputPointers.empty() ? nullptr : inputPointers.data(); }
    double** OutputPointers() { return outputPointers.empty() ? nullptr : outputPointers.data(); }

    std::vector<IChannelPairing> channelPairings;
    IPlugLock lock;
    char effectName[128] = {};
    char productName[128] = {};
    char manufacturerName[128] = {};
    std::uint32_t uniqueID = 0;
    std::uint32_t manufacturerID = 0;
    int version = 0;
    int apiKind = 0;
    HostKind hostKind = kHostUnidentified;
    int hostVersion = 0;
    bool isInstrument = false;
    bool acceptsMidi = false;
    std::atomic<bool> bypassed{false};
    // Editor sizes as width << 16 | height (0: none): the user's, and one loaded from a project
    // that the UI thread has not yet handed to the editor.
    std::atomic<std::uint32_t> userEditorSize{0};
    std::atomic<std::uint32_t> loadedEditorSize{0};
    double sampleRate = 44100.0;
    int maxBlockSize = 0;
    std::atomic<int> latency{0};
    std::atomic<bool> latencyNotice{false};
    int storedParamCount = 0;
    std::unique_ptr<IBypassDelayLine> bypassDelayLine;
    std::vector<const char*> paramGroups;
    std::unique_ptr<IEditor> editor;
    std::vector<IPlugParameter> params;
    std::vector<IPresetSlot> presets;
    // One entry per channel; the slots' bufferSlot point into these, so they are never resized.
    std::vector<double*> inputPointers;
    std::vector<double*> outputPointers;
    std::vector<IChannelSlot> inputSlots;
    std::vector<IChannelSlot> outputSlots;
    std::vector<std::string> inputBusNames;
    std::vector<std::string> outputBusNames;
};
