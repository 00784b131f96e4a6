/*
 * Answers FUnknown lookups, compares class names by text and ends an object's life when its atomic
 * count reaches 0.
 */
#include "FObject.h"

#include <cstring>

namespace Steinberg
{
tresult PLUGIN_API FObject::queryInterface(const TUID _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    if (answerInterface<FUnknown>(this, _iid, obj))
        return kResultOk;
    *obj = nullptr;
    return kNoInterface;
}

uint32 PLUGIN_API FObject::addRef()
{
    return refCount.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API FObject::release()
{
    // Acquire-release ordering makes writes by other releasing threads visible to the destructor;
    // the local copy stays readable after the delete.
    const uint32 count = refCount.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0)
        delete this;
    return count;
}

bool FObject::isTypeOf(FClassID className, bool) const
{
    return classNameEqual(className, "FObject");
}

bool FObject::classNameEqual(FClassID a, FClassID b)
{
    return a != nullptr && b != nullptr && std::strcmp(a, b) == 0;
}
} // namespace Steinberg
