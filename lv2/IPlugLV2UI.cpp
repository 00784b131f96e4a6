/*
 * Moves parameter values between an LV2 host's ports and an editor window. Open takes the host's
 * callbacks and features before it makes the window, since the later notifications go through
 * them. From then on PortEvent brings host values into the parameters and the controls, while the
 * NotifyHost methods send edits out through Touch and WritePort. The windowOpen flag ties the rest
 * together: Open sets it once the window exists, CloseEditor clears it, and Idle turns it into the
 * answer the host polls for.
 */
#include "lv2/IPlugLV2UI.h"

#include "lv2/LV2Features.h"

#include <cstring>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

namespace
{
// The host's ui:scaleFactor, or 0 when it names none (or the map to read it with).
double ScaleFromOptions(const LV2_Feature* const* features)
{
    const auto* options =
        static_cast<const LV2_Options_Option*>(FindLV2Feature(features, LV2_OPTIONS__options));
    const auto* map = static_cast<const LV2_URID_Map*>(FindLV2Feature(features, LV2_URID__map));
    // Option keys and types are numbers the host's map assigns at run time, so without the map
    // none of the entries can be recognised.
    if (options == nullptr || map == nullptr)
        return 0.0;
    const LV2_URID key = map->map(map->handle, LV2_UI__scaleFactor);
    const LV2_URID floatType = map->map(map->handle, LV2_ATOM__Float);
    const LV2_URID doubleType = map->map(map->handle, LV2_ATOM__Double);
    // The array has no length; it ends at an entry whose key is 0 and whose value is null.
    for (const LV2_Options_Option* o = options; o->key != 0 || o->value != nullptr; ++o)
    {
        if (o->key != key || o->value == nullptr)
            continue;
        // The type and the size must both fit before the cast. An entry of another type, such as
        // an integer, is passed over and the search goes on.
        if (o->type == floatType && o->size == sizeof(float))
            return *static_cast<const float*>(o->value);
        if (o->type == doubleType && o->size == sizeof(double))
            return *static_cast<const double*>(o->value);
    }
    return 0.0;
}

int Idle(LV2UI_Handle h)
{
    return static_cast<IPlugLV2UI*>(h)->Idle();
}

const LV2UI_Idle_Interface kIdleInterface = {&Idle};
} // namespace

IPlugLV2UI::IPlugLV2UI(int nParams, const char* channelIOStr, int nPresets, const char* effect,
                       const char* product, const char* manufacturer, int vendorVersion,
                       std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api)
    : IPlugBase(nParams, channelIOStr, nPresets, effect, product, manufacturer, vendorVersion,
                uniqueCode, manufacturerCode, api),
      layout(*this), touching(static_cast<std::size_t>(nParams), false)
{
}

IPlugLV2UI::~IPlugLV2UI()
{
    // The derived part is already destroyed here, so an EditorClosed override there no longer
    // runs. After an earlier CloseEditor this call does nothing.
    CloseEditor();
}

bool IPlugLV2UI::Open(LV2UI_Write_Function write, LV2UI_Controller controller,
                      const LV2_Feature* const* features, LV2UI_Widget* widget)
{
    void* parent = FindLV2Feature(features, LV2_UI__parent);
    IEditor* shown = Editor();
    if (parent == nullptr || write == nullptr || widget == nullptr || shown == nullptr)
        return false;
    writeFunction = write;
    hostController = controller;
    resize = static_cast<const LV2UI_Resize*>(FindLV2Feature(features, LV2_UI__resize));
    touch = static_cast<const LV2UI_Touch*>(FindLV2Feature(features, LV2_UI__touch));
    // A factor the editor can't draw at (below 1, above 4) leaves it at 1×.
    if (const double scale = ScaleFromOptions(features); scale > 0.0)
        shown->SetScaleFactor(scale);

    shown->SetHostRunLoop(runLoop);
    void* const window = shown->OpenWindow(parent);
    shown->SetHostRunLoop(nullptr); // an open window keeps a share of its own
    if (window == nullptr)
        return false;
    windowOpen = true;
    EditorOpened();
    *widget = window;
    EditorSizeChanged(shown->WindowWidth(), shown->WindowHeight());
    return true;
}

void IPlugLV2UI::PortEvent(std::uint32_t port, std::uint32_t size, std::uint32_t format,
                           const void* buffer)
{
    const int paramIdx = layout.ParamOfPort(port);
    // With 3 parameters, ports 2 to 4 map to 0 to 2, while the audio, Enabled and latency ports
    // give -1 and are ignored.
    if (paramIdx < 0 || format != 0 || size != sizeof(float) || buffer == nullptr)
        return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    IPlugParameter* param = Param(paramIdx);
    // std::clamp would let a NaN through, since its comparisons are all false.
    if (value != value) // NaN
        return;
    if (param->IsOutput())
    {
        param->SetValue(value);
        OutputValueArrived(paramIdx, value);
        return;
    }
    TakePortValue(*param, value);
    if (IEditor* shown = Editor())
        shown->SetControlsFromParam(paramIdx, param->Value(), false);
    ParameterChanged(paramIdx);
}

void IPlugLV2UI::CloseEditor()
{
    IEditor* shown = Editor();
    if (shown == nullptr || !windowOpen)
        return;
    // Cleared first, so a nested CloseEditor call returns at once.
    windowOpen = false;
    EditorClosed();
    shown->CloseWindow();
}

int IPlugLV2UI::Idle()
{
    runLoop->Idle();
    // Tested after the turn, because the handler may have stopped the loop during it. windowOpen
    // then stays true, so CloseEditor still does its work later.
    return windowOpen && runLoop->Started() ? 0 : 1;
}

const void* IPlugLV2UI::ExtensionData(const char* uri)
{
    return uri != nullptr && std::strcmp(uri, LV2_UI__idleInterface) == 0 ? &kIdleInterface
                                                                          : nullptr;
}

void IPlugLV2UI::NotifyHostEditBegin(int paramIdx)
{
    Touch(paramIdx, true);
}

void IPlugLV2UI::NotifyHostParamValue(int paramIdx, double)
{
    // The parameter already holds the editor's value, rounded to its step: the port carries
    // plain values, so the DSP instance takes the same one.
    if (const IPlugParameter* param = Param(paramIdx); param != nullptr && !param->IsOutput())
        WritePort(layout.ParamPort(paramIdx), static_cast<float>(param->Value()));
}

void IPlugLV2UI::NotifyHostEditEnd(int paramIdx)
{
    Touch(paramIdx, false);
}

void IPlugLV2UI::EditorSizeChanged(int width, int height)
{
    if (resize != nullptr && resize->ui_resize != nullptr)
        resize->ui_resize(resize->handle, width, height);
}

void IPlugLV2UI::WritePort(std::uint32_t port, float value)
{
    if (writeFunction != nullptr)
        writeFunction(hostController, port, sizeof value, 0, &value);
}

void IPlugLV2UI::Touch(int paramIdx, bool grabbed)
{
    if (paramIdx < 0 || paramIdx >= ParamCount())
        return;
    const auto idx = static_cast<std::size_t>(paramIdx);
    if (touching[idx] == grabbed)
        return;
    // Recorded even when the host offers no ui:touch.
    touching[idx] = grabbed;
    if (touch != nullptr && touch->touch != nullptr)
        touch->touch(touch->handle, layout.ParamPort(paramIdx), grabbed);
}
