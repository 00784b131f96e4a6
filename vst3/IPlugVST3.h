#pragma once
#include "framework/IPlugBase.h"
#include "vst3/api/IUnitInfo.h"
#include "vst3/api/SingleComponentEffect.h"
#include "vst3/api/TArray.h"

#include <cstdint>
#include <vector>

class IPlugVST3View;

// Host IDs of the two parameters the binding adds to the plug-in's own (whose IDs are their
// indices 0 .. ParamCount() − 1).
enum : Steinberg::Vst::ParamID
{
    kBypassParamId = 0x62706173, // 'bpas'
    kPresetParamId = 0x70727374, // 'prst'
};

// The plug-in base bound to a VST3 host: one object is component, audio processor, edit
// controller and unit-info provider, with one reference count (1 after construction; the last
// release destroys it). An effect derives from it and overrides the base's three hooks.
//
// The roads a host value travels:
// 1. The host automates: the last point of each queue of a block is applied inside process,
//    under the plug-in lock, before the block is rendered (SetFromNormalized, the editor's
//    controls, ParameterChanged).
// 2. The host stores a value with setParamNormalized: only the value changes (no lock, no hook);
//    the effect sees it with the next change that reaches ParameterChanged.
// 3. The host loads a state blob (setState, under the lock): every value is read, clamped and
//    applied, then the bypass flag.
// 4. The editor changes a value: SetParamFromEditor, which tells the host through performEdit.
//
// State blob: the base's state chunk (one little-endian double per parameter) followed by the
// bypass flag as a little-endian 32-bit integer (1 bypassed, 0 not); no header, no length. Five
// parameters make 44 bytes. IComponent and IEditController share one getState/setState.
//
// Files: IPlugVST3.cpp (construction, initialize, interfaces, host services, views),
// IPlugVST3Processor.cpp (component and audio processor), IPlugVST3Controller.cpp (controller,
// host parameters and units), IPlugVST3State.cpp (the state blob).
//
// Threads: set-up, controller, state and view calls come from the host's main thread, process from
// its audio thread, the host services from the editor's thread.
class IPlugVST3 : public IPlugBase,
                  public Steinberg::Vst::IUnitInfo,
                  public Steinberg::Vst::SingleComponentEffect
{
public:
    using tresult = Steinberg::tresult;
    using int32 = Steinberg::int32;
    using uint32 = Steinberg::uint32;
    using ParamID = Steinberg::Vst::ParamID;
    using ParamValue = Steinberg::Vst::ParamValue;
    using String128 = Steinberg::Vst::String128;
    using SpeakerArrangement = Steinberg::Vst::SpeakerArrangement;

    // The same arguments as the plug-in base. Marks every channel connected, creates the bypass
    // delay line (with at least one input), names input bus 0 "Main Input" and the output buses
    // ("Output", or "Output 1", "Output 2", ... for an instrument), and sizes the scratch buffers
    // for the default set-up (1024 samples), so that a host that processes before setupProcessing
    // is served safely.
    IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effect,
              const char* product, const char* manufacturer, int vendorVersion,
              std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api);
    ~IPlugVST3() override;

    // --- IPluginBase ---
    // [main thread] Identifies the host by its name, makes the buses and registers the host
    // parameters (when the SDK base accepts the context), then HostIdentified and LoadPreset(0)
    // in every case. kResultFalse for a second initialize without terminate.
    tresult PLUGIN_API initialize(Steinberg::FUnknown* context) override;
    // [main thread] Forgets the open views (without releasing them), then drops parameters, buses,
    // the component handler and the host context.
    tresult PLUGIN_API terminate() override;

    // --- IComponent ---
    // getControllerClassId, setIoMode and getRoutingInfo: kNotImplemented (SDK base).
    // Calls ActivationChanged; kResultOk.
    tresult PLUGIN_API setActive(Steinberg::TBool state) override;

    // --- IAudioProcessor ---
    // [main thread, inactive] Disconnects every channel, then accepts the speaker counts of the
    // first input and output arrangement when the channel I/O allows them, replacing a main bus
    // whose count differs (the new bus starts inactive). kResultOk only for exactly one input
    // arrangement.
    tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) override;
    // kResultTrue for 32-bit and 64-bit samples.
    tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) override;
    uint32 PLUGIN_API getLatencySamples() override;
    // [main thread, inactive] Clears the bypass flag, takes the sample rate and block size, resets
    // the effect and stores the set-up. kResultFalse, changing nothing, for another sample size;
    // kInvalidArgument, changing nothing, for a block size below 1 or a rate that is not a
    // positive finite number.
    tresult PLUGIN_API setupProcessing(Steinberg::Vst::ProcessSetup& setup) override;
    tresult PLUGIN_API setProcessing(Steinberg::TBool state) override; // kNotImplemented
    // [audio thread] Under the plug-in lock: the last point of every parameter queue (a preset
    // that loads also puts every plug-in parameter's new value into the output changes), MIDI
    // events (when the plug-in accepts them), then the audio in the set-up's sample size (a block
    // of another sample size processes no audio). A block longer than the set-up's maximum is
    // rendered in pieces of that maximum, with the same result. Missing lists, buses and channel
    // pointers are skipped: a channel without a host buffer reads or writes its scratch buffer,
    // and an output bus the host has not activated is left untouched. Always kResultOk.
    tresult PLUGIN_API process(Steinberg::Vst::ProcessData& data) override;
    uint32 PLUGIN_API getTailSamples() override; // 0

    // --- State (IComponent and IEditController share it) ---
    // [main thread, takes the lock] The state blob; kResultFalse when the state can't be written
    // (there is no stream, or it takes fewer bytes than written).
    tresult PLUGIN_API getState(Steinberg::IBStream* state) override;
    // [main thread, takes the lock] Reads as many state bytes as the plug-in writes (bytes the
    // stream does not deliver keep their current values), restores and clamps every parameter,
    // then reads the bypass flag: kResultFalse when that read fails (the parameters stay
    // restored), else the flag is set and the editor refreshed.
    tresult PLUGIN_API setState(Steinberg::IBStream* state) override;

    // --- IEditController ---
    // Plug-in parameters: the display text of the normalised value, with the curve (kResultOk);
    // Preset: the name of the preset the value selects; any other ID kResultFalse.
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) override;
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    // Plug-in parameters: clamped to the range, curve applied; any other ID passes the value.
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    // Bypass: 1.0 or 0.0; plug-in parameters: the current normalised value; otherwise 0.0.
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    // Plug-in parameters only (kResultOk): stores the value without the lock or any hook.
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    // [UI thread] A new view for exactly "editor" (one reference for the caller), else null; null
    // after terminate until the next initialize.
    Steinberg::IPlugView* PLUGIN_API createView(Steinberg::FIDString name) override;

    // --- IUnitInfo ---
    // The root unit 0 and one unit per parameter group (1 .. group count). The root unit owns
    // the Preset parameter and the preset list (kPresetListId); the others have no list.
    int32 PLUGIN_API getUnitCount() override;
    tresult PLUGIN_API getUnitInfo(int32 unitIndex, Steinberg::Vst::UnitInfo& info) override;
    // 1 with presets: the list "Factory Presets" holding the presets in their order; 0 without.
    int32 PLUGIN_API getProgramListCount() override;
    // List 0 only, else kInvalidArgument.
    tresult PLUGIN_API getProgramListInfo(int32 listIndex,
                                          Steinberg::Vst::ProgramListInfo& info) override;
    // The preset's name; kInvalidArgument (and the empty text) for another list or an index
    // outside the presets.
    tresult PLUGIN_API getProgramName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      String128 name) override;
    tresult PLUGIN_API getProgramInfo(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                      Steinberg::Vst::CString attributeId,
                                      String128 attributeValue) override;
    tresult PLUGIN_API hasProgramPitchNames(Steinberg::Vst::ProgramListID listId,
                                            int32 programIndex) override;
    tresult PLUGIN_API getProgramPitchName(Steinberg::Vst::ProgramListID listId, int32 programIndex,
                                           Steinberg::int16 midiPitch, String128 name) override;
    Steinberg::Vst::UnitID PLUGIN_API getSelectedUnit() override; // 0
    tresult PLUGIN_API selectUnit(Steinberg::Vst::UnitID unitId) override;
    tresult PLUGIN_API getUnitByBus(Steinberg::Vst::MediaType type,
                                    Steinberg::Vst::BusDirection dir, int32 busIndex, int32 channel,
                                    Steinberg::Vst::UnitID& unitId) override;
    tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                          Steinberg::IBStream* data) override;

    // The one program list: the presets, under the Preset parameter's ID.
    static constexpr Steinberg::Vst::ProgramListID kPresetListId =
        static_cast<Steinberg::Vst::ProgramListID>(kPresetParamId);

    // --- FUnknown ---
    // IUnitInfo here; every other interface from the SDK base.
    tresult PLUGIN_API queryInterface(const Steinberg::TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(SingleComponentEffect)
    FOBJECT_CLASS("IPlugVST3", SingleComponentEffect)

    // --- Host services of the plug-in base ---
    // [UI thread] beginEdit, performEdit and endEdit on the host's component handler (nothing
    // without one). The host only ever sees matched gestures: a second begin for a parameter
    // whose gesture is open, and an end without an open gesture (a mouse-up after a right click
    // that went to the host's menu), are not passed on.
    void NotifyHostEditBegin(int paramIdx) override;
    void NotifyHostParamValue(int paramIdx, double normalized) override;
    void NotifyHostEditEnd(int paramIdx) override;
    // [UI thread] The host's context menu for the parameter, for the first open view, at (x, y).
    void ShowHostParamMenu(int paramIdx, int x, int y) override;
    // [UI thread] Asks the host frame of the first open view for the new size.
    void EditorSizeChanged(int width, int height) override;
    // [UI thread] The user's size from inside the editor: the first open view asks its frame
    // (IPlugVST3View::RequestSize). False without an open view.
    bool RequestEditorSize(int width, int height) override;
    // [main thread] Stores the latency as the base does, then tells the host (restartComponent
    // with kLatencyChanged) when it has given a component handler.
    void SetLatencySamples(int samples) override;
    // [UI thread] As the base does; then a latency the edit changed is told to the host.
    void SetParamFromEditor(int paramIdx, double x) override;
    // Sends nothing: false.
    bool SendMidiMessage(const IMidiMessage& msg) override;

    // --- Open views (IPlugVST3View) ---
    // [UI thread] A view enters the list when it is made and leaves it when it is destroyed; the
    // list holds plain pointers, no references.
    void AddView(IPlugVST3View* view);
    void RemoveView(IPlugVST3View* view);
    int32 ViewCount() const { return views.count(); }
    IPlugVST3View* View(int32 idx) const { return views.at(idx); }

private:
    void AddAudioBuses();
    void RegisterParameters();
    // The last point of each of the block's `count` queues.
    void ApplyParameterChanges(Steinberg::Vst::IParameterChanges& changes, int32 count,
                               Steinberg::Vst::IParameterChanges* outputs);
    // Tells the host every stored parameter's value through the block's output changes (after
    // a preset load, so the host's controls follow the preset).
    void ReportParamValues(Steinberg::Vst::IParameterChanges* outputs, int32 offset);
    // The readings (output parameters) after the block, brought up to date, one point each at
    // offset 0.
    void ReportReadings(Steinberg::Vst::IParameterChanges& outputs);
    // [main thread, lock not held] A latency change that is still to be told goes to the host
    // (restartComponent with kLatencyChanged). Never from inside the lock: the host may stop
    // the audio thread, which waits for it, before it answers.
    void TellHostLatency();
    void ForwardMidiEvents(Steinberg::Vst::IEventList* events);
    // Inlined into process: the one-channel test and call run for every host block.
    template <typename Sample>
    [[gnu::always_inline]] inline void ProcessAudio(Steinberg::Vst::ProcessData& data);
    // Any channel counts and block lengths: every channel connected and bound afresh, the block
    // split into pieces of at most the max block size.
    template <typename Sample> void ProcessAudioPieces(Steinberg::Vst::ProcessData& data);
    bool IsPluginParam(ParamID id) const { return id < static_cast<ParamID>(ParamCount()); }
    bool HasPresetList() const { return PresetCount() > 0; }
    // The preset a normalised Preset value selects, or -1.
    int PresetForValue(ParamValue value) const;

    Steinberg::TArray<IPlugVST3View> views{10};
    bool terminated = false; // from terminate to the next initialize
    // [UI thread] Whether the host has seen beginEdit without endEdit, per plug-in parameter.
    std::vector<bool> editOpen;
    // The parameters that are readings, found at registration; blocks skip the report without.
    std::vector<int> readingIndices;
};
