#pragma once
#include "framework/IPlugBase.h"
#include "lv2/LV2PortLayout.h"

#include <cstdint>
#include <lv2/core/lv2.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#include <string>
#include <vector>

// The plug-in base bound to an LV2 host, DSP side: one object per LV2 instance, with the ports
// of LV2PortLayout. An effect derives from it and overrides the base's hooks; DescriptorFor
// makes the C descriptor that creates it.
//
// Threads, as LV2 names them:
// - instantiation class (host's main thread, never during run): Instantiate, Activate,
//   Deactivate, RestoreState, the destructor;
// - audio class: ConnectPort and Run. Run holds the plug-in lock for the whole call, allocates
//   nothing and never calls into the editor's window;
// - SaveState may come from the main thread while no run is going on, or from the host's
//   worker; it takes the lock.
// The UI lives in another library (IPlugLV2UI) and reaches this object only through the ports.
//
// The roads a value travels:
// 1. The host (or the UI, through the host) writes a control input port: at the start of the
//    next Run each port whose value differs from the last one seen is applied, clamped to the
//    range (lists and integers snap to whole steps), then ParameterChanged.
// 2. A preset (pset:Preset) is a set of port values: road 1.
// 3. The host restores state: the project state blob (IPlugBase::LoadProjectState), whose
//    values the next Run leaves alone until the host writes a port again.
// 4. After each Run the output readings (Gain Reduction, brought up to date by UpdateReadings
//    when a port for them is connected) and the latency go to their ports.
class IPlugLV2 : public IPlugBase
{
public:
    // The same arguments as the plug-in base. Marks every channel connected and creates the
    // bypass delay line (with at least one input).
    IPlugLV2(int nParams, const char* channelIOStr, int nPresets, const char* effect,
             const char* product, const char* manufacturer, int vendorVersion,
             std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api);
    ~IPlugLV2() override;

    // --- The LV2 instance ---
    // [instantiation] Takes the rate, the URID map (optional: without it, as lv2apply runs a
    // plug-in, there is no state to save or restore), the largest block (options
    // bufsz:maxBlockLength or nominalBlockLength, else 4096; longer blocks go in pieces) and the
    // plug-in's URI (for the state key); loads preset 0 and sets the processing up. False for a
    // rate that is not a positive finite number.
    bool Instantiate(const char* pluginUri, double rate, const LV2_Feature* const* features);
    // [audio] The host's buffer for a port (borrowed until the next call for that port); other
    // ports are ignored.
    void ConnectPort(std::uint32_t port, void* data);
    // [instantiation] Takes the control ports' values as they are (connected ones), then clears
    // every history (the output fades in again).
    void Activate();
    // [audio] One host block of nFrames (see above).
    void Run(std::uint32_t nFrames);
    // [main thread or worker; takes the lock] Stores the project state blob under the key
    // "<plug-in URI>#state" as an atom:Chunk (POD, portable). LV2 allows it during Run, which
    // then waits for the lock while the blob (tens of bytes) is copied.
    LV2_State_Status SaveState(LV2_State_Store_Function store, LV2_State_Handle handle);
    // [instantiation; takes the lock] Loads the blob stored under the key (an instance without
    // the URID map: LV2_STATE_ERR_UNKNOWN, for both). A missing or
    // mistyped value is LV2_STATE_ERR_NO_PROPERTY / BAD_TYPE, a blob the base refuses
    // LV2_STATE_ERR_UNKNOWN; the parameters then stay as they were.
    LV2_State_Status RestoreState(LV2_State_Retrieve_Function retrieve, LV2_State_Handle handle);
    // The state interface for its URI, else null.
    static const void* ExtensionData(const char* uri);

    // --- Host services of the plug-in base: an LV2 DSP instance has no editor ---
    void NotifyHostEditBegin(int) override {}
    void NotifyHostParamValue(int, double) override {}
    void NotifyHostEditEnd(int) override {}
    void EditorSizeChanged(int, int) override {}
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

    const LV2PortLayout& Ports() const { return layout; }

private:
    void ApplyControlPorts();

    LV2PortLayout layout;
    const float* audioIn = nullptr;
    float* audioOut = nullptr;
    std::vector<float*> paramPorts; // one per parameter; null until connected
    std::vector<float> lastSeen;    // the value each input port had when last applied (NaN: none)
    std::vector<int> controlParams; // the parameters a host sets, in order
    std::vector<int> readingParams; // the readings (output parameters), in order
    const float* enabledPort = nullptr;
    float lastEnabled = -1.0f;
    float* latencyPort = nullptr;
    LV2_URID stateKey = 0;
    LV2_URID chunkType = 0;
};

// The C descriptor of an LV2 plug-in class: instantiate makes a new Plugin (default
// constructor) and calls Instantiate; every other callback forwards to the object.
template <class Plugin> struct IPlugLV2Descriptor
{
    static LV2_Handle Instantiate(const LV2_Descriptor* descriptor, double rate, const char*,
                                  const LV2_Feature* const* features)
    {
        auto* plug = new Plugin();
        if (!plug->Instantiate(descriptor->URI, rate, features))
        {
            delete plug;
            return nullptr;
        }
        return static_cast<IPlugLV2*>(plug);
    }
    static void ConnectPort(LV2_Handle h, std::uint32_t port, void* data)
    {
        static_cast<IPlugLV2*>(h)->ConnectPort(port, data);
    }
    static void Activate(LV2_Handle h) { static_cast<IPlugLV2*>(h)->Activate(); }
    static void Run(LV2_Handle h, std::uint32_t n) { static_cast<IPlugLV2*>(h)->Run(n); }
    static void Deactivate(LV2_Handle) {}
    static void Cleanup(LV2_Handle h) { delete static_cast<Plugin*>(static_cast<IPlugLV2*>(h)); }

    static const LV2_Descriptor* Get(const char* uri)
    {
        static const LV2_Descriptor descriptor = {
            uri,  &Instantiate, &ConnectPort, &Activate,
            &Run, &Deactivate,  &Cleanup,     &IPlugLV2::ExtensionData};
        return &descriptor;
    }
};
