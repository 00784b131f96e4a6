#pragma once
#include "HostAttributeList.h"
#include "HostObject.h"
#include "InterfacePtr.h"
#include "vst3/api/IMessage.h"

#include <string>

namespace vst3host
{
// A message with an ID and its own attribute list, as HostApplication::createInstance makes it.
class HostMessage : public HostObject<Steinberg::Vst::IMessage>
{
public:
    HostMessage();

    Steinberg::FIDString PLUGIN_API getMessageID() override;
    void PLUGIN_API setMessageID(Steinberg::FIDString id) override;
    // Borrowed: the list lives as long as the message.
    Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() override;

private:
    std::string id;
    bool hasId = false;
    InterfacePtr<HostAttributeList> attributes;
};
} // namespace vst3host
