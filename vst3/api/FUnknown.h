#pragma once
#include "BaseTypes.h"

namespace Steinberg
{
// Root of every interface: reference counting and interface lookup. Interfaces hold only pure
// virtual methods and no virtual destructor, so their vtables match the binary interface slot
// for slot.
class FUnknown
{
public:
    // Looks up the interface with ID `_iid` (16 bytes). On success writes the interface pointer
    // to *obj, adds a reference (the caller releases it) and returns kResultOk; otherwise writes
    // null and returns kNoInterface.
    virtual tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) = 0;
    // Both return the new reference count (informational only); release destroys the object when
    // the count reaches 0.
    virtual uint32 PLUGIN_API addRef() = 0;
    virtual uint32 PLUGIN_API release() = 0;

    static constexpr Uid iid = makeUid(0x00000000, 0x00000000, 0xC0000000, 0x00000046);
};
} // namespace Steinberg
