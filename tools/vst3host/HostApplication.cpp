/*
 * Tells a plug-in its host's name and makes the objects it may ask the host for. SetName and
 * getName take the same lock, so a rename cannot interleave with a copy; createInstance uses no
 * member and takes no lock.
 */
#include "HostApplication.h"

#include "HostAttributeList.h"
#include "HostMessage.h"
#include "HostText.h"

using namespace Steinberg;

namespace vst3host
{
namespace
{
// Hands the new object's interface `I` to *obj; the reference from `new` goes to the caller.
template <class T, class I> tresult Hand(void** obj)
{
    *obj = static_cast<I*>(new T());
    // The cast to I* comes before the conversion to void*, so the caller can read the pointer back
    // as an I*.
    return kResultOk;
}
} // namespace

HostApplication::HostApplication(std::optional<std::string> name) : hostName(std::move(name)) {}

void HostApplication::SetName(std::optional<std::string> name)
{
    std::lock_guard<std::mutex> lock(mutex);
    hostName = std::move(name);
}

tresult PLUGIN_API HostApplication::getName(Vst::String128 name)
{
    if (name == nullptr)
        return kInvalidArgument;
    std::lock_guard<std::mutex> lock(mutex);
    CopyToString128(hostName.value_or(""), name);
    return hostName ? kResultOk : kResultFalse;
}

tresult PLUGIN_API HostApplication::createInstance(TUID classId, TUID interfaceId, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    if (classId == nullptr || interfaceId == nullptr)
        return kInvalidArgument;
    // Both IDs must name the same interface: asking for an IMessage object through FUnknown's ID
    // ends in kNoInterface, with *obj null.
    if (iidEqual(classId, Vst::IMessage::iid) && iidEqual(interfaceId, Vst::IMessage::iid))
        return Hand<HostMessage, Vst::IMessage>(obj);
    if (iidEqual(classId, Vst::IAttributeList::iid) &&
        iidEqual(interfaceId, Vst::IAttributeList::iid))
        return Hand<HostAttributeList, Vst::IAttributeList>(obj);
    return kNoInterface;
}
} // namespace vst3host
