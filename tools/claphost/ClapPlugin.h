#pragma once
#include "ClapEventLists.h"
#include "ClapHost.h"
#include "clap/api/ClapExtensions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace claphost
{
class ClapModule;

// One plug-in instance driven the way a host drives it: created by the factory with its own
// ClapHost, then init, activate, start_processing, process block after block, and at the end
// stop_processing, deactivate, destroy (the destructor does what is still needed). The module
// stays loaded while the instance lives. All calls come from the thread that made it, unless a
// test calls the plug-in's functions itself.
class ClapPlugin
{
public:
    // The plug-in of id from the module's factory, initialised; null with the reason in error.
    static std::unique_ptr<ClapPlugin> Create(std::shared_ptr<ClapModule> module, const char* id,
                                              std::string& error,
                                              ClapHost::Offer offer = ClapHost::Offer{});
    // Wraps a plug-in made some other way (in-process), borrowing host, which must outlive it;
    // init is called.
    static std::unique_ptr<ClapPlugin> Adopt(const clap_plugin_t* plugin, ClapHost& host,
                                             std::string& error);
    ~ClapPlugin();
    ClapPlugin(const ClapPlugin&) = delete;
    ClapPlugin& operator=(const ClapPlugin&) = delete;

    const clap_plugin_t* Raw() const { return plugin; }
    ClapHost& Host() { return *host; }
    // The plug-in's extension, or null.
    template <class Extension> const Extension* Ext(const char* id) const
    {
        return static_cast<const Extension*>(plugin->get_extension(plugin, id));
    }
    const clap_plugin_params_t* Params() const
    {
        return Ext<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    }

    // activate, then start_processing on the calling thread (marked as the audio thread for it).
    bool Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames);
    // stop_processing and deactivate when they are due.
    void Deactivate();
    bool Active() const { return active; }

    // One block: in and out hold n samples (in may be null: no input buffer; out may equal in).
    // The block's input events are Input()'s, which are cleared afterwards; Output() holds what
    // the plug-in pushed in this block only.
    clap_process_status Process32(const float* in, float* out, std::uint32_t n);
    clap_process_status Process64(const double* in, double* out, std::uint32_t n);
    // params flush with Input()'s events (cleared afterwards) and a fresh Output().
    void Flush();
    ClapInputEvents& Input() { return input; }
    ClapOutputEvents& Output() { return output; }

    // Parameters as get_info gives them, and helpers around the params extension.
    std::vector<clap_param_info_t> ParamInfos() const;
    double Value(clap_id id) const;
    std::string Text(clap_id id, double value) const;
    // state save through a stream that takes at most piece bytes a call.
    bool SaveState(std::vector<std::uint8_t>& bytes, std::size_t piece = 1 << 20) const;
    bool LoadState(const std::vector<std::uint8_t>& bytes, std::size_t piece = 1 << 20) const;

private:
    ClapPlugin() = default;
    template <class Sample>
    clap_process_status Process(const Sample* in, Sample* out, std::uint32_t n);

    // Declared first so that it is destroyed last: the module unloads after destroy.
    std::shared_ptr<ClapModule> module;
    std::unique_ptr<ClapHost> ownHost;
    ClapHost* host = nullptr;
    const clap_plugin_t* plugin = nullptr;
    bool active = false;
    bool processing = false;
    std::int64_t steadyTime = 0;
    ClapInputEvents input;
    ClapOutputEvents output;
};
} // namespace claphost
