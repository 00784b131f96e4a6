#pragma once
#include "HostObject.h"
#include "vst3/api/IHostApplication.h"

#include <mutex>
#include <optional>
#include <string>

namespace vst3host
{
// The host context handed to initialize: answers IHostApplication. getName reports the name set
// here (UTF-8, cut to 127 UTF-16 units), or fails with kResultFalse when the name is unset, so
// tests can play a host that offers no name. createInstance makes HostMessage and
// HostAttributeList objects and answers kNoInterface for anything else.
class HostApplication : public HostObject<Steinberg::Vst::IHostApplication>
{
public:
    explicit HostApplication(std::optional<std::string> name = std::string("vst3host"));

    // [any thread]
    void SetName(std::optional<std::string> name);

    Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
    Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID classId,
                                                 Steinberg::TUID interfaceId, void** obj) override;

private:
    std::mutex mutex;
    std::optional<std::string> hostName;
};
} // namespace vst3host
