// Construction, initialize and terminate, the interface lookup, the host services of the plug-in
// base and the list of open views.
#include "vst3/IPlugVST3.h"

#include "vst3/IPlugVST3View.h"
#include "vst3/IdentifyHost.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IHostApplication.h"
#include "vst3/api/TextConvert.h"

#include <cstdio>

using namespace Steinberg;
using namespace Steinberg::Vst;

IPlugVST3::IPlugVST3(int nParams, const char* channelIOStr, int nPresets, const char* effect,
                     const char* product, const char* manufacturer, int vendorVersion,
                     std::uint32_t uniqueCode, std::uint32_t manufacturerCode, int api)
    : IPlugBase(nParams, channelIOStr, nPresets, effect, product, manufacturer, vendorVersion,
                uniqueCode, manufacturerCode, api)
{
    ConnectInputChannels(0, InputChannelCount(), true);
    ConnectOutputChannels(0, OutputChannelCount(), true);
    if (InputChannelCount() >= 1)
        CreateBypassDelayLine();
    SetInputBusName(0, "Main Input");
    if (IsInstrument())
    {
        char name[32];
        // One name for each pair of output channels, rounded up: five outputs give i = 0, 1 and 2,
        // hence "Output 1" to "Output 3". AddAudioBuses runs the same loop and looks the names up
        // by the same index, so the two bounds have to change together.
        for (int i = 0; 2 * i < OutputChannelCount(); ++i)
        {
            std::snprintf(name, sizeof name, "Output %i", i + 1);
            SetOutputBusName(i, name);
        }
    }
    else
    {
        SetOutputBusName(0, "Output");
    }
    // The scratch buffers match the set-up in force until the host sends its own.
    SetMaxBlockSize(processSetup.maxSamplesPerBlock);
}

IPlugVST3::~IPlugVST3() = default;

tresult PLUGIN_API IPlugVST3::initialize(FUnknown* context)
{
    const tresult result = SingleComponentEffect::initialize(context);
    // Cleared whatever the base answered, so createView hands out views again after a refused
    // initialize too.
    terminated = false;

    IHostApplication* app = nullptr;
    // A successful query hands over a reference, which is given back at the end of this method.
    // Without the interface SetHost is not called.
    if (context != nullptr &&
        context->queryInterface(IHostApplication::iid, reinterpret_cast<void**>(&app)) != kResultOk)
        app = nullptr;
    if (app != nullptr)
    {
        String128 wideName = {};
        if (app->getName(wideName) != kResultOk)
            wideName[0] = 0;
        // A name that fills all 128 characters would have no terminator, so the last one is forced
        // to zero before narrowText reads the text.
        wideName[127] = 0;
        char name[128];
        narrowText(wideName, name, sizeof name);
        SetHost(IdentifyHost(name), 0);
    }

    // A refused context, as on a second initialize without terminate, must not add the buses and
    // parameters again.
    if (result == kResultOk)
    {
        AddAudioBuses();
        RegisterParameters();
    }
    HostIdentified();
    LoadPreset(0);
    if (app != nullptr)
        app->release();
    return result;
}

tresult PLUGIN_API IPlugVST3::terminate()
{
    // Here empty() clears the list, it doesn't test it. A view destroyed later can still call
    // RemoveView, which then finds no entry and does nothing.
    views.empty();
    terminated = true;
    return SingleComponentEffect::terminate();
}

tresult PLUGIN_API IPlugVST3::queryInterface(const TUID _iid, void** obj)
{
    if (answerInterface<IUnitInfo>(this, _iid, obj))
        return kResultOk;
    return SingleComponentEffect::queryInterface(_iid, obj);
}

void IPlugVST3::NotifyHostEditBegin(int paramIdx)
{
    if (paramIdx < 0 || paramIdx >= ParamCount() || getComponentHandler() == nullptr)
        return;
    // New entries start as closed and existing ones keep their state. The vector is empty until
    // the first begin, which NotifyHostEditEnd allows for with its size test.
    editOpen.resize(static_cast<std::size_t>(ParamCount()), false);
    if (editOpen[static_cast<std::size_t>(paramIdx)])
        return;
    // The flag is set before the host is called, so a begin for the same parameter that arrives
    // during beginEdit is dropped.
    editOpen[static_cast<std::size_t>(paramIdx)] = true;
    beginEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::NotifyHostParamValue(int paramIdx, double normalized)
{
    performEdit(static_cast<ParamID>(paramIdx), normalized);
}

void IPlugVST3::NotifyHostEditEnd(int paramIdx)
{
    // A negative index wraps to a huge value here, but the sign test comes first in the condition
    // below, so it never reaches the vector.
    const auto idx = static_cast<std::size_t>(paramIdx);
    if (paramIdx < 0 || idx >= editOpen.size() || !editOpen[idx])
        return;
    editOpen[idx] = false;
    endEdit(static_cast<ParamID>(paramIdx));
}

void IPlugVST3::ShowHostParamMenu(int paramIdx, int x, int y)
{
    IComponentHandler* handler = getComponentHandler();
    if (paramIdx < 0 || paramIdx >= ParamCount() || handler == nullptr || views.count() == 0)
        return;
    IComponentHandler3* handler3 = nullptr;
    if (handler->queryInterface(IComponentHandler3::iid, reinterpret_cast<void**>(&handler3)) !=
            kResultOk ||
        handler3 == nullptr)
        return;
    const ParamID id = static_cast<ParamID>(paramIdx);
    // The menu and handler3 each hold a reference taken here, and both are given back once popup
    // returns.
    IContextMenu* menu = handler3->createContextMenu(views.at(0), &id);
    if (menu != nullptr)
    {
        menu->popup(x, y);
        menu->release();
    }
    handler3->release();
}

void IPlugVST3::EditorSizeChanged(int width, int height)
{
    if (Editor() == nullptr || views.count() == 0)
        return;
    IPlugVST3View* view = views.at(0);
    IPlugFrame* frame = view->getFrame();
    if (frame == nullptr)
        return;
    ViewRect rect{0, 0, width, height};
    frame->resizeView(view, &rect);
}

bool IPlugVST3::RequestEditorSize(int width, int height)
{
    if (Editor() == nullptr || views.count() == 0)
        return false;
    return views.at(0)->RequestSize(width, height);
}

void IPlugVST3::SetLatencySamples(int samples)
{
    // Stored first, because the host may call getLatencySamples from within restartComponent and
    // has to get the new number.
    IPlugBase::SetLatencySamples(samples);
    if (IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(kLatencyChanged);
}

void IPlugVST3::SetParamFromEditor(int paramIdx, double x)
{
    IPlugBase::SetParamFromEditor(paramIdx, x);
    TellHostLatency();
}

void IPlugVST3::TellHostLatency()
{
    // Taking the notice uses it up, so one latency change leads to one restart request.
    if (!TakeLatencyNotice())
        return;
    if (IComponentHandler* handler = getComponentHandler())
        handler->restartComponent(kLatencyChanged);
}

bool IPlugVST3::SendMidiMessage(const IMidiMessage&)
{
    return false;
}

void IPlugVST3::AddView(IPlugVST3View* view)
{
    views.add(view);
}

void IPlugVST3::RemoveView(IPlugVST3View* view)
{
    const int32 idx = views.find(view);
    if (idx >= 0)
        views.removeAt(idx);
}
