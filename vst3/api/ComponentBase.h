#pragma once
#include "FObject.h"
#include "IMessage.h"
#include "IPluginBase.h"

namespace Steinberg
{
namespace Vst
{
// Keeps the host context between initialize and terminate and the peer of a message connection.
// [main thread]
class ComponentBase : public FObject, public IPluginBase, public IConnectionPoint
{
public:
    ComponentBase() = default;

    // Stores `context` (which may be null) with a reference. kResultFalse, and nothing stored,
    // for a second initialize without terminate, also when the first one had no context.
    tresult PLUGIN_API initialize(FUnknown* context) override;
    // Releases the host context and the connection peer; kResultOk.
    tresult PLUGIN_API terminate() override;

    // Keeps `other` with a reference: kInvalidArgument for null, kResultFalse when connected.
    tresult PLUGIN_API connect(IConnectionPoint* other) override;
    // Drops the peer when `other` is it (kResultOk), else kResultFalse.
    tresult PLUGIN_API disconnect(IConnectionPoint* other) override;
    // No message is understood here: kInvalidArgument for null, kResultFalse otherwise.
    tresult PLUGIN_API notify(IMessage* message) override;

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(FObject)
    FOBJECT_CLASS("ComponentBase", FObject)

    // Borrowed pointers, valid until terminate (context) or disconnect (peer).
    FUnknown* getHostContext() const { return hostContext; }
    IConnectionPoint* getPeer() const { return peerConnection; }

protected:
    ~ComponentBase() override;

private:
    void dropHostReferences();

    bool initialized = false;
    FUnknown* hostContext = nullptr;
    IConnectionPoint* peerConnection = nullptr;
};
} // namespace Vst
} // namespace Steinberg
