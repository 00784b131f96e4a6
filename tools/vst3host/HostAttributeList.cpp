/*
 * Keeps one map from name to variant, so a name has one value at a time and setting it again
 * replaces value and kind together. The setters end in Store and the number getters in Load, while
 * getString and getBinary call Find themselves, because they fill a buffer or lend a pointer. No
 * lock guards the map, so calls that overlap a setter need outside ordering.
 */
#include "HostAttributeList.h"

#include <algorithm>

using namespace Steinberg;

namespace vst3host
{
tresult PLUGIN_API HostAttributeList::setInt(AttrID id, int64 value)
{
    return Store(id, value);
}

tresult PLUGIN_API HostAttributeList::getInt(AttrID id, int64& value)
{
    return Load(id, value);
}

tresult PLUGIN_API HostAttributeList::setFloat(AttrID id, double value)
{
    return Store(id, value);
}

tresult PLUGIN_API HostAttributeList::getFloat(AttrID id, double& value)
{
    return Load(id, value);
}

tresult PLUGIN_API HostAttributeList::setString(AttrID id, const Vst::TChar* string)
{
    if (string == nullptr)
        return kInvalidArgument;
    return Store(id, std::u16string(string));
}

tresult PLUGIN_API HostAttributeList::getString(AttrID id, Vst::TChar* string, uint32 sizeInBytes)
{
    const std::u16string* found = Find<std::u16string>(id);
    if (found == nullptr)
        return kResultFalse;
    const std::size_t capacity = sizeInBytes / sizeof(Vst::TChar);
    if (string == nullptr || capacity == 0)
        return kInvalidArgument;
    // The capacity is at least 1 here, so the subtraction cannot wrap. With sizeInBytes 9 the
    // capacity is 4, and a 6-unit text is cut to 3 units plus the zero, still with kResultOk.
    const std::size_t length = std::min(found->size(), capacity - 1);
    std::copy_n(found->begin(), length, string);
    string[length] = 0;
    return kResultOk;
}

tresult PLUGIN_API HostAttributeList::setBinary(AttrID id, const void* data, uint32 size)
{
    // Null data with size 0 is accepted and stores an empty value, which getBinary then finds with
    // size 0.
    if (data == nullptr && size > 0)
        return kInvalidArgument;
    const auto* bytes = static_cast<const unsigned char*>(data);
    return Store(id, std::vector<unsigned char>(bytes, bytes + size));
}

tresult PLUGIN_API HostAttributeList::getBinary(AttrID id, const void*& data, uint32& size)
{
    const std::vector<unsigned char>* found = Find<std::vector<unsigned char>>(id);
    if (found == nullptr)
        return kResultFalse;
    // Lends the stored bytes without copying. Map nodes stay put, so setting other names does not
    // move them.
    data = found->data();
    size = static_cast<uint32>(found->size());
    return kResultOk;
}

template <class T> tresult HostAttributeList::Store(AttrID id, T value)
{
    if (id == nullptr)
        return kInvalidArgument;
    values[id] = std::move(value);
    return kResultOk;
}

template <class T> tresult HostAttributeList::Load(AttrID id, T& value) const
{
    const T* found = Find<T>(id);
    if (found == nullptr)
        return kResultFalse;
    value = *found;
    return kResultOk;
}

template <class T> const T* HostAttributeList::Find(AttrID id) const
{
    if (id == nullptr)
        return nullptr;
    auto it = values.find(id);
    // get_if yields null for another kind, so callers cannot tell a wrong kind from an unknown
    // name.
    return it == values.end() ? nullptr : std::get_if<T>(&it->second);
}
} // namespace vst3host
