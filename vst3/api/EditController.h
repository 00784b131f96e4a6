#pragma once
#include "ComponentBase.h"
#include "IEditController.h"
#include "ParameterContainer.h"

namespace Steinberg
{
namespace Vst
{
// Controller base: the registered parameters and the host's component handler. Parameter
// operations answer from the registered objects; edit notifications go to the handler.
// [main thread]
class EditController : public ComponentBase, public IEditController, public IEditController2
{
public:
    EditController() = default;

    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Drops every parameter and the component handler, then releases the host context.
    tresult PLUGIN_API terminate() override;

    // kNotImplemented: no controller state here.
    tresult PLUGIN_API setComponentState(IBStream* state) override;
    tresult PLUGIN_API setState(IBStream* state) override;
    tresult PLUGIN_API getState(IBStream* state) override;
    int32 PLUGIN_API getParameterCount() override;
    // The info of the parameter registered at `paramIndex`; kResultFalse for a bad index.
    tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) override;
    // The registered object's text; kResultFalse for an unknown ID.
    tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                             String128 string) override;
    // The registered object's parsing; kResultFalse for an unknown ID or an unreadable text.
    tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string,
                                             ParamValue& valueNormalized) override;
    // The registered object's mapping; an unknown ID passes the value through.
    ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue valueNormalized) override;
    ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plainValue) override;
    // 0.0 for an unknown ID.
    ParamValue PLUGIN_API getParamNormalized(ParamID id) override;
    // kResultFalse for an unknown ID.
    tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) override;
    // Keeps `handler` with a reference (null clears it) and releases the previous one.
    tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) override;
    // No editor here: null.
    IPlugView* PLUGIN_API createView(FIDString name) override;

    // Stores a KnobModes value; kResultFalse for any other.
    tresult PLUGIN_API setKnobMode(KnobMode mode) override;
    tresult PLUGIN_API openHelp(TBool onlyCheck) override;     // kResultFalse
    tresult PLUGIN_API openAboutBox(TBool onlyCheck) override; // kResultFalse

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(ComponentBase)
    FOBJECT_CLASS("EditController", ComponentBase)

    // Forward a gesture to the component handler; kResultFalse without one. [UI thread]
    tresult beginEdit(ParamID id);
    tresult performEdit(ParamID id, ParamValue valueNormalized);
    tresult endEdit(ParamID id);

    // Borrowed; null until the host sets one.
    IComponentHandler* getComponentHandler() const { return componentHandler; }
    KnobMode getKnobMode() const { return knobMode; }

protected:
    ~EditController() override;

    ParameterContainer parameters;

private:
    void dropComponentHandler();

    IComponentHandler* componentHandler = nullptr;
    KnobMode knobMode = kCircularMode;
};
} // namespace Vst
} // namespace Steinberg
