/*
 * Sits between the host and the parameter container: the host reads, converts and sets parameter
 * values through it, and edits made on the plug-in's side go out through beginEdit, performEdit
 * and endEdit to the component handler. The handler is held with a reference from
 * setComponentHandler until it is replaced, or until terminate or destruction. State and view
 * calls are refused here and left to subclasses.
 */
#include "EditController.h"

namespace Steinberg
{
namespace Vst
{
tresult PLUGIN_API EditController::initialize(FUnknown* context)
{
    return ComponentBase::initialize(context);
}

tresult PLUGIN_API EditController::terminate()
{
    // Emptied so that a later initialize can add the parameters again without duplicates. The
    // handler goes next, and the host context last, in the base.
    parameters.removeAll();
    dropComponentHandler();
    return ComponentBase::terminate();
}

tresult PLUGIN_API EditController::setComponentState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API EditController::setState(IBStream*)
{
    return kNotImplemented;
}

tresult PLUGIN_API EditController::getState(IBStream*)
{
    return kNotImplemented;
}

int32 PLUGIN_API EditController::getParameterCount()
{
    return parameters.getParameterCount();
}

tresult PLUGIN_API EditController::getParameterInfo(int32 paramIndex, ParameterInfo& info)
{
    // paramIndex is a position in the container, unlike the ParamID that the calls below look up.
    const Parameter* parameter = parameters.getParameterByIndex(paramIndex);
    if (parameter == nullptr)
        return kResultFalse;
    info = parameter->getInfo();
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamStringByValue(ParamID id, ParamValue valueNormalized,
                                                         String128 string)
{
    const Parameter* parameter = parameters.getParameter(id);
    if (parameter == nullptr || string == nullptr)
        return kResultFalse;
    parameter->toString(valueNormalized, string);
    return kResultTrue;
}

tresult PLUGIN_API EditController::getParamValueByString(ParamID id, TChar* string,
                                                         ParamValue& valueNormalized)
{
    const Parameter* parameter = parameters.getParameter(id);
    if (parameter == nullptr || !parameter->fromString(string, valueNormalized))
        return kResultFalse;
    return kResultTrue;
}

ParamValue PLUGIN_API EditController::normalizedParamToPlain(ParamID id, ParamValue valueNormalized)
{
    const Parameter* parameter = parameters.getParameter(id);
    // An unknown ID returns the value unchanged: 0.25 comes back as 0.25.
    return parameter == nullptr ? valueNormalized : parameter->toPlain(valueNormalized);
}

ParamValue PLUGIN_API EditController::plainParamToNormalized(ParamID id, ParamValue plainValue)
{
    const Parameter* parameter = parameters.getParameter(id);
    return parameter == nullptr ? plainValue : parameter->toNormalized(plainValue);
}

ParamValue PLUGIN_API EditController::getParamNormalized(ParamID id)
{
    const Parameter* parameter = parameters.getParameter(id);
    // The 0.0 for an unknown ID looks the same as a real parameter at 0.0, so it cannot serve as
    // an existence test.
    return parameter == nullptr ? 0.0 : parameter->getNormalized();
}

tresult PLUGIN_API EditController::setParamNormalized(ParamID id, ParamValue value)
{
    Parameter* parameter = parameters.getParameter(id);
    if (parameter == nullptr)
        return kResultFalse;
    // No performEdit is made here: a value coming from the host is not reported back to it as an
    // edit.
    parameter->setNormalized(value);
    return kResultTrue;
}

tresult PLUGIN_API EditController::setComponentHandler(IComponentHandler* handler)
{
    // Setting the same handler again returns before any counting, so one reference stays held
    // here.
    if (handler == componentHandler)
        return kResultTrue;
    // The new handler gains its reference before the old one is released, in case that release
    // would otherwise drop the last reference to the new one.
    if (handler != nullptr)
        handler->addRef();
    dropComponentHandler();
    componentHandler = handler;
    return kResultTrue;
}

IPlugView* PLUGIN_API EditController::createView(FIDString)
{
    return nullptr;
}

tresult PLUGIN_API EditController::setKnobMode(KnobMode mode)
{
    if (mode < kCircularMode || mode > kLinearMode)
        return kResultFalse;
    knobMode = mode;
    return kResultTrue;
}

tresult PLUGIN_API EditController::openHelp(TBool)
{
    return kResultFalse;
}

tresult PLUGIN_API EditController::openAboutBox(TBool)
{
    return kResultFalse;
}

tresult PLUGIN_API EditController::queryInterface(const TUID _iid, void** obj)
{
    if (answerInterface<IEditController>(this, _iid, obj) ||
        answerInterface<IEditController2>(this, _iid, obj))
        return kResultOk;
    return ComponentBase::queryInterface(_iid, obj);
}

tresult EditController::beginEdit(ParamID id)
{
    return componentHandler == nullptr ? kResultFalse : componentHandler->beginEdit(id);
}

tresult EditController::performEdit(ParamID id, ParamValue valueNormalized)
{
    // Forwards to the handler without touching parameters, so storing the value in the Parameter
    // object is a separate step.
    return componentHandler == nullptr ? kResultFalse
                                       : componentHandler->performEdit(id, valueNormalized);
}

tresult EditController::endEdit(ParamID id)
{
    return componentHandler == nullptr ? kResultFalse : componentHandler->endEdit(id);
}

EditController::~EditController()
{
    // Covers a host that never called terminate; after terminate the pointer is null and this does
    // nothing.
    dropComponentHandler();
}

void EditController::dropComponentHandler()
{
    if (componentHandler != nullptr)
    {
        componentHandler->release();
        componentHandler = nullptr;
    }
}
} // namespace Vst
} // namespace Steinberg
