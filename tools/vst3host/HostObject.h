#pragma once
#include "vst3/api/FUnknown.h"

#include <atomic>
#include <tuple>

namespace vst3host
{
// Reference counting and interface lookup shared by the host's own objects. A new object
// carries one reference, owned by whoever made it (see MakeHostObject); the last release deletes
// it, so these objects live on the heap only. queryInterface answers FUnknown and every interface
// in `Interfaces`; FUnknown always yields the first interface's pointer, so an object has one
// identity however it is asked.
template <class... Interfaces> class HostObject : public Interfaces...
{
public:
    HostObject() = default;
    HostObject(const HostObject&) = delete;
    HostObject& operator=(const HostObject&) = delete;

    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried, void** obj) override
    {
        if (obj == nullptr)
            return Steinberg::kInvalidArgument;
        void* found = FindInterface(queried);
        *obj = found;
        if (found == nullptr)
            return Steinberg::kNoInterface;
        addRef();
        return Steinberg::kResultOk;
    }
    Steinberg::uint32 PLUGIN_API addRef() override { return ++references; }
    Steinberg::uint32 PLUGIN_API release() override
    {
        const Steinberg::uint32 left = --references;
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~HostObject() = default;

    // The pointer queryInterface hands out for `queried`, or null. A derived class overrides it to
    // answer fewer (or more) interfaces.
    virtual void* FindInterface(const Steinberg::TUID queried)
    {
        using First = std::tuple_element_t<0, std::tuple<Interfaces...>>;
        if (Steinberg::iidEqual(queried, Steinberg::FUnknown::iid))
            return static_cast<Steinberg::FUnknown*>(static_cast<First*>(this));
        void* found = nullptr;
        ((found = found != nullptr                                ? found
                  : Steinberg::iidEqual(queried, Interfaces::iid) ? static_cast<Interfaces*>(this)
                                                                  : nullptr),
         ...);
        return found;
    }

private:
    std::atomic<Steinberg::uint32> references{1};
};
} // namespace vst3host
