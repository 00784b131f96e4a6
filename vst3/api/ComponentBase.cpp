#include "ComponentBase.h"

namespace Steinberg
{
namespace Vst
{
tresult PLUGIN_API ComponentBase::initialize(FUnknown* context)
{
    // Once per life cycle, also when the host gave no context the first time: a second call
    // before terminate must not make a second set of buses or parameters.
    if (initialized)
        return kResultFalse;
    initialized = true;
    hostContext = context;
    if (hostContext != nullptr)
        hostContext->addRef();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::terminate()
{
    initialized = false;
    dropHostReferences();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::connect(IConnectionPoint* other)
{
    if (other == nullptr)
        return kInvalidArgument;
    if (peerConnection != nullptr)
        return kResultFalse;
    peerConnection = other;
    peerConnection->addRef();
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::disconnect(IConnectionPoint* other)
{
    if (peerConnection == nullptr || other != peerConnection)
        return kResultFalse;
    peerConnection->release();
    peerConnection = nullptr;
    return kResultOk;
}

tresult PLUGIN_API ComponentBase::notify(IMessage* message)
{
    return message == nullptr ? kInvalidArgument : kResultFalse;
}

tresult PLUGIN_API ComponentBase::queryInterface(const TUID _iid, void** obj)
{
    if (answerInterface<IPluginBase>(this, _iid, obj) ||
        answerInterface<IConnectionPoint>(this, _iid, obj))
        return kResultOk;
    return FObject::queryInterface(_iid, obj);
}

ComponentBase::~ComponentBase()
{
    // A host that never called terminate still gets its references back.
    dropHostReferences();
}

void ComponentBase::dropHostReferences()
{
    if (peerConnection != nullptr)
    {
        peerConnection->release();
        peerConnection = nullptr;
    }
    if (hostContext != nullptr)
    {
        hostContext->release();
        hostContext = nullptr;
    }
}
} // namespace Vst
} // namespace Steinberg
