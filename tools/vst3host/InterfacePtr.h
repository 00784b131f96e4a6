#pragma once
#include "vst3/api/FUnknown.h"

#include <utility>

namespace vst3host
{
// Holds one reference to a reference-counted VST3 object (a plug-in's or the host's) and
// releases it when dropped. Copies add a reference; moves take it over.
template <class T> class InterfacePtr
{
public:
    InterfacePtr() = default;
    InterfacePtr(const InterfacePtr& other) : object(other.object)
    {
        if (object != nullptr)
            object->addRef();
    }
    InterfacePtr(InterfacePtr&& other) noexcept : object(std::exchange(other.object, nullptr)) {}
    InterfacePtr& operator=(InterfacePtr other) noexcept
    {
        std::swap(object, other.object);
        return *this;
    }
    ~InterfacePtr() { reset(); }

    // Takes over a reference the caller already owns (e.g. from createInstance).
    static InterfacePtr Adopt(T* owned)
    {
        InterfacePtr result;
        result.object = owned;
        return result;
    }
    // Adds a reference of its own to a borrowed pointer.
    static InterfacePtr Share(T* borrowed)
    {
        if (borrowed != nullptr)
            borrowed->addRef();
        return Adopt(borrowed);
    }

    // Asks the object for interface `U`; empty when it has none (or when this is empty).
    template <class U> InterfacePtr<U> Query() const
    {
        void* found = nullptr;
        if (object == nullptr || object->queryInterface(U::iid, &found) != Steinberg::kResultOk)
            return {};
        return InterfacePtr<U>::Adopt(static_cast<U*>(found));
    }

    void reset()
    {
        if (object != nullptr)
            std::exchange(object, nullptr)->release();
    }
    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};

// Creates a host object (see HostObject) and hands its first reference to the returned pointer.
template <class T, class... Args> InterfacePtr<T> MakeHostObject(Args&&... args)
{
    return InterfacePtr<T>::Adopt(new T(std::forward<Args>(args)...));
}
} // namespace vst3host
