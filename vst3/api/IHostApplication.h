#pragma once
#include "FUnknown.h"
#include "VstTypes.h"

namespace Steinberg
{
namespace Vst
{
// The host itself, offered by the context given to initialize. [main thread]
class IHostApplication : public FUnknown
{
public:
    // Writes the host's name as zero-terminated UTF-16.
    virtual tresult PLUGIN_API getName(String128 name) = 0;
    // Creates a host object (IMessage or IAttributeList: pass its IID as both `cid` and `_iid`);
    // the caller owns the returned reference.
    virtual tresult PLUGIN_API createInstance(TUID cid, TUID _iid, void** obj) = 0;

    static constexpr Uid iid = makeUid(0x58E595CC, 0xDB2D4969, 0x8B6AAF8C, 0x36A664E5);
};
} // namespace Vst
} // namespace Steinberg
