// zarvo-soak: several instances of the limiter under load for a while, checked all the time
// (see Soak.h).
//
//   zarvo-soak [--seconds N] [--seed S] [--instances K]          (Linux)
//   zarvo-soak [--seconds N] [--seed S] [--instances K] [MODULE]  (Windows)
//
// On Linux the instances are made in this program, with the windowless editor; on Windows they
// come from the module (by default the bundle beside the program) with the real editor window.
#include "Sanitizers.h"
#include "Soak.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include "vst3host/HostText.h"
#include "vst3host/Vst3Module.h"

#include <windows.h>
#else
#include "plugin/ZarvoLimiter.h"
#endif

#if defined(SOAK_ASAN)
// Freed memory waits in AddressSanitizer's quarantine (256 MiB by default) before it is reused,
// so resident memory would climb for minutes whatever the program does; 8 MiB still holds every
// block freed during several seconds of the soak for use-after-free checks.
extern "C" const char* __asan_default_options()
{
    return "quarantine_size_mb=8";
}
#endif

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: zarvo-soak [--seconds N] [--seed S] [--instances K]%s\n",
#if defined(_WIN32)
                 " [MODULE]"
#else
                 ""
#endif
    );
    return 2;
}

bool Number(const char* text, double& value)
{
    char* end = nullptr;
    value = std::strtod(text, &end);
    return end != text && *end == 0;
}

#if defined(_WIN32)
// The module's bundle beside this program.
std::string DefaultModule()
{
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::u16string wide(self, self + length);
    const std::string path = vst3host::Utf16ToUtf8(wide.c_str(), wide.size());
    return path.substr(0, path.find_last_of("\\/") + 1) + "ZarvoLimiter x64.vst3";
}
#endif
} // namespace

int main(int argc, char** argv)
{
    soak::Options options;
    std::string module;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        double value = 0.0;
        if ((arg == "--seconds" || arg == "--seed" || arg == "--instances") && i + 1 < argc)
        {
            if (!Number(argv[++i], value) || value < 0.0)
                return Usage();
            if (arg == "--seconds")
                options.seconds = value;
            else if (arg == "--seed")
                options.seed = static_cast<std::uint64_t>(value);
            else
                options.instances = static_cast<int>(value);
        }
#if defined(_WIN32)
        else if (!arg.empty() && arg[0] != '-' && module.empty())
        {
            module = arg;
        }
#endif
        else
        {
            return Usage();
        }
    }
    if (options.instances < 1)
        return Usage();

#if defined(_WIN32)
    std::string error;
    const std::shared_ptr<vst3host::Vst3Module> loaded =
        vst3host::Vst3Module::Load(module.empty() ? DefaultModule() : module, error);
    if (!loaded)
    {
        std::fprintf(stderr, "zarvo-soak: %s\n", error.c_str());
        return 2;
    }
    soak::InstanceFactory factory = [loaded](std::string& why)
    {
        std::unique_ptr<vst3host::Vst3Plugin> plugin = loaded->CreateEffect(why);
        if (plugin)
            plugin->Host().SetName("zarvo-soak");
        if (plugin && !plugin->Initialize(why))
            plugin.reset();
        return plugin;
    };
#else
    // An instance made here rather than by a module's factory: the plug-in object is its own
    // component, so the test host needs no module for it.
    soak::InstanceFactory factory = [](std::string& why)
    {
        auto plugin = std::make_unique<vst3host::Vst3Plugin>(
            nullptr, vst3host::InterfacePtr<Steinberg::Vst::IComponent>::Adopt(new ZarvoLimiter()),
            "ZarvoLimiter");
        plugin->Host().SetName("zarvo-soak");
        if (!plugin->Initialize(why))
            plugin.reset();
        return plugin;
    };
#endif
    return soak::Soak(options, factory).Run();
}
