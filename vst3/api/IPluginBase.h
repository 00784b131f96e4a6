#pragma once
#include "FUnknown.h"

namespace Steinberg
{
// Life cycle of a plug-in object (component or controller). [main thread]
class IPluginBase : public FUnknown
{
public:
    // `context` is the host's object (it offers Vst::IHostApplication); keep it with addRef if it
    // is used after the call. When this does not return kResultOk the host releases the object
    // without calling terminate.
    virtual tresult PLUGIN_API initialize(FUnknown* context) = 0;
    // Releases everything obtained from the host. Called once, also for an object that is both
    // component and controller.
    virtual tresult PLUGIN_API terminate() = 0;

    static constexpr Uid iid = makeUid(0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625);
};
} // namespace Steinberg
