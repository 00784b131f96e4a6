#pragma once
#include "HostObject.h"
#include "vst3/api/IMessage.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace vst3host
{
// Named integer, float, text and binary values, as carried by a HostMessage. A value keeps the
// kind it was set with: reading it as another kind fails with kResultFalse.
class HostAttributeList : public HostObject<Steinberg::Vst::IAttributeList>
{
public:
    Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) override;
    Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override;
    Steinberg::tresult PLUGIN_API setFloat(AttrID id, double value) override;
    Steinberg::tresult PLUGIN_API getFloat(AttrID id, double& value) override;
    Steinberg::tresult PLUGIN_API setString(AttrID id,
                                            const Steinberg::Vst::TChar* string) override;
    // Copies at most sizeInBytes / 2 - 1 units and a terminating zero.
    Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                            Steinberg::uint32 sizeInBytes) override;
    Steinberg::tresult PLUGIN_API setBinary(AttrID id, const void* data,
                                            Steinberg::uint32 size) override;
    // `data` stays valid until the value is set again or the list is destroyed.
    Steinberg::tresult PLUGIN_API getBinary(AttrID id, const void*& data,
                                            Steinberg::uint32& size) override;

private:
    using Value =
        std::variant<Steinberg::int64, double, std::u16string, std::vector<unsigned char>>;

    template <class T> Steinberg::tresult Store(AttrID id, T value);
    template <class T> Steinberg::tresult Load(AttrID id, T& value) const;
    template <class T> const T* Find(AttrID id) const;

    std::map<std::string, Value> values;
};
} // namespace vst3host
