#pragma once
#include "FUnknown.h"

#include <atomic>

namespace Steinberg
{
using FClassID = const char8*; // run-time class name, e.g. "FObject"

// Base of every reference-counted support object. The count starts at 1 (the creator's
// reference) and the object deletes itself when release brings it to 0. addRef, release and
// queryInterface may be called from any thread.
//
// Classes that add interfaces (each with its own FUnknown base) join them into this one count
// with FOBJECT_REFCOUNT and answer their class name with FOBJECT_CLASS.
class FObject : public FUnknown
{
public:
    FObject() = default;
    FObject(const FObject&) = delete;
    FObject& operator=(const FObject&) = delete;

    // Answers FUnknown only; FUnknown from any interface of a derived object gives this pointer.
    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    uint32 PLUGIN_API addRef() override;
    uint32 PLUGIN_API release() override;

    // Name of the most derived class.
    virtual FClassID isA() const { return "FObject"; }
    // True when `className` is this object's class name or, with askBaseClass, one of its
    // bases' names.
    virtual bool isTypeOf(FClassID className, bool askBaseClass = true) const;

    uint32 getRefCount() const { return refCount.load(std::memory_order_acquire); }

protected:
    virtual ~FObject() = default;

    static bool classNameEqual(FClassID a, FClassID b);

private:
    std::atomic<uint32> refCount{1};
};

// If `_iid` names `Interface`, hands out `object` as that interface with one more reference.
// False for a null ID or result pointer (FObject::queryInterface then reports the error).
template <class Interface, class Object>
bool answerInterface(Object* object, const TUID _iid, void** obj)
{
    if (_iid == nullptr || obj == nullptr || !iidEqual(_iid, Interface::iid))
        return false;
    *obj = static_cast<Interface*>(object);
    object->addRef();
    return true;
}
} // namespace Steinberg

// Inside a class derived from FObject: its run-time class name and its base class.
#define FOBJECT_CLASS(ClassName, BaseClass)                                                        \
    ::Steinberg::FClassID isA() const override                                                     \
    {                                                                                              \
        return ClassName;                                                                          \
    }                                                                                              \
    bool isTypeOf(::Steinberg::FClassID className, bool askBaseClass = true) const override        \
    {                                                                                              \
        return classNameEqual(className, ClassName) ||                                             \
               (askBaseClass && BaseClass::isTypeOf(className, true));                             \
    }

// Inside a class that adds interfaces to an FObject: one reference count for all of them.
#define FOBJECT_REFCOUNT(BaseClass)                                                                \
    ::Steinberg::uint32 PLUGIN_API addRef() override                                               \
    {                                                                                              \
        return BaseClass::addRef();                                                                \
    }                                                                                              \
    ::Steinberg::uint32 PLUGIN_API release() override                                              \
    {                                                                                              \
        return BaseClass::release();                                                               \
    }
