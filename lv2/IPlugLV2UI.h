#pragma once
#include "framework/IPlugBase.h"
#include "lv2/LV2IdleRunLoop.h"
#include "lv2/LV2PortLayout.h"

#include <cstdint>
#include <lv2/ui/ui.h>
#include <memory>
#include <vector>

// The plug-in base bound to an LV2 host, UI side: one object per LV2 UI instance (ui:X11UI), a
// copy of the plug-in whose only job is its editor. It never processes audio; it reaches the DSP
// instance only through the ports (LV2PortLayout), never by instance access.
//
// 1. The host tells the UI a port's value (port_event, format 0): a control input's value goes
//    into the parameter and the editor's controls; an output reading (Gain Reduction) goes to
//    OutputValueArrived, where the effect shows it.
// 2. The editor changes a value: SetParamFromEditor, then NotifyHostParamValue writes the
//    parameter's plain value to its port (format 0), inside a ui:touch gesture when the host
//    offers touch.
// 3. The editor's window is a child of ui:parent, at the host's ui:scaleFactor (options) when it
//    names one and 1× otherwise; ui:resize tells the host its size whenever it changes.
// 4. Its events and timer run from the host's idle calls (LV2IdleRunLoop).
//
// [UI thread] every call.
class IPlugLV2UI : public IPlugBase
{
public:
    IPlugLV2UI(int nParams, const char* channelIOStr, int nPresets, const char* effect,
               const char* product, const char* manufacturer, int vendorVersion,
               std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api);
    // Closes the window.
    ~IPlugLV2UI() override;

    // Opens the editor in the host's ui:parent window (required: false without it, or when the
    // window can't be made) and stores its X11 window id in widget.
    bool Open(LV2UI_Write_Function write, LV2UI_Controller controller,
              const LV2_Feature* const* features, LV2UI_Widget* widget);
    void PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                   const void* buffer);
    // Closes the window (EditorClosed first); harmless when closed. A class derived from this one
    // calls it from its destructor, so that the window is gone before its own members are.
    void CloseEditor();
    // One turn of the editor's events and timer; 0 while the window is open, 1 once it is gone.
    int Idle();
    // The idle interface for its URI, else null.
    static const void* ExtensionData(const char* uri);

    // [UI thread] An output reading (plain value) from the DSP instance. Default: nothing.
    virtual void OutputValueArrived(int paramIdx, double plain)
    {
        (void)paramIdx;
        (void)plain;
    }

    // --- Host services of the plug-in base ---
    // Touch begin and end (a begin for an open gesture, an end without one, are not passed on).
    void NotifyHostEditBegin(int paramIdx) override;
    void NotifyHostParamValue(int paramIdx, double normalized) override;
    void NotifyHostEditEnd(int paramIdx) override;
    // ui:resize with the window's size in physical pixels.
    void EditorSizeChanged(int width, int height) override;
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

private:
    void WritePort(std::uint32_t port, float value);
    void Touch(int paramIdx, bool grabbed);

    LV2PortLayout layout;
    LV2UI_Write_Function writeFunction = nullptr;
    LV2UI_Controller hostController = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
    std::shared_ptr<LV2IdleRunLoop> runLoop = std::make_shared<LV2IdleRunLoop>();
    std::vector<bool> touching; // per parameter: a touch begin sent without its end
    bool windowOpen = false;
};

// The C descriptor of an LV2 UI class: instantiate makes a new Ui (default constructor) and opens
// it; every other callback forwards to the object.
template <class Ui> struct IPlugLV2UIDescriptor
{
    static LV2UI_Handle Instantiate(const LV2UI_Descriptor*, const char*, const char*,
                                    LV2UI_Write_Function write, LV2UI_Controller controller,
                                    LV2UI_Widget* widget, const LV2_Feature* const* features)
    {
        auto* ui = new Ui();
        if (!ui->Open(write, controller, features, widget))
        {
            delete ui;
            return nullptr;
        }
        return static_cast<IPlugLV2UI*>(ui);
    }
    static void Cleanup(LV2UI_Handle h) { delete static_cast<Ui*>(static_cast<IPlugLV2UI*>(h)); }
    static void PortEvent(LV2UI_Handle h, std::uint32_t port, std::uint32_t size,
                          std::uint32_t format, const void* buffer)
    {
        static_cast<IPlugLV2UI*>(h)->PortEvent(port, size, format, buffer);
    }

    static const LV2UI_Descriptor* Get(const char* uri)
    {
        static const LV2UI_Descriptor descriptor = {uri, &Instantiate, &Cleanup, &PortEvent,
                                                    &IPlugLV2UI::ExtensionData};
        return &descriptor;
    }
};
