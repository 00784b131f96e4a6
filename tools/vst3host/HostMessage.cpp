/*
 * Pairs an optional ID with an attribute list made along with the message.
 */
#include "HostMessage.h"

namespace vst3host
{
HostMessage::HostMessage() : attributes(MakeHostObject<HostAttributeList>()) {}

Steinberg::FIDString PLUGIN_API HostMessage::getMessageID()
{
    return hasId ? id.c_str() : nullptr;
}

void PLUGIN_API HostMessage::setMessageID(Steinberg::FIDString newId)
{
    // Null unsets the ID, while an empty string counts as set and reads back as empty, not null.
    hasId = newId != nullptr;
    id = hasId ? newId : "";
}

Steinberg::Vst::IAttributeList* PLUGIN_API HostMessage::getAttributes()
{
    return attributes.get();
}
} // namespace vst3host
