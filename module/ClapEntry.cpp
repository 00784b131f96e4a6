// The CLAP module: its entry, its factory and the one descriptor. The module exports exactly
// clap_entry (ZarvoLimiterClap.def on Windows, ZarvoLimiterClap.map on Linux).
#include "module/ClapEntry.h"

#include "ZarvoVersion.h"
#include "editor/IGraphics.h"
#include "framework/IPlugLock.h"
#include "framework/ModuleHandle.h"
#include "module/ClapLimiter.h"

#include <cstring>
#include <mutex>
#include <new>

#if defined(_WIN32)
#include <windows.h>

// [loader thread] Saves the module's handle when the module is attached to the process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        SaveModuleHandle(instance);
    return TRUE;
}
#endif

namespace
{
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_LIMITER,
                                 CLAP_PLUGIN_FEATURE_MONO, nullptr};

const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION_INIT,
    "com.vostrel.zarvolimiter",
    "ZarvoLimiter",
    "Vostrel",
    "https://vostrel.example/",
    "",
    "",
    ZARVO_VERSION_STRING,
    "Mono peak limiter",
    kFeatures,
};

// init and deinit never overlap with any other call into the module, but a host (or a wrapper
// beside it) may call init more than once: one count, under its own lock.
std::mutex& EntryLock()
{
    static std::mutex lock;
    return lock;
}
int initCount = 0;

// Serialises the construction of plug-in objects (create_plugin is thread-safe).
IPlugLock& CreationLock()
{
    static IPlugLock lock;
    return lock;
}

bool CLAP_ABI EntryInit(const char*)
{
    std::lock_guard<std::mutex> guard(EntryLock());
    if (initCount++ == 0)
        PublishModuleHandle();
    return true;
}

void CLAP_ABI EntryDeinit()
{
    std::lock_guard<std::mutex> guard(EntryLock());
    if (initCount > 0 && --initCount == 0)
        IGraphics::ReleaseCaches();
}

uint32_t CLAP_ABI FactoryCount(const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* CLAP_ABI FactoryDescriptor(const clap_plugin_factory_t*,
                                                           uint32_t index)
{
    return index == 0 ? &kDescriptor : nullptr;
}

// A new limiter bound to host, or null for another id, a host of an incompatible version or
// when memory runs out. Calls nothing of the host.
const clap_plugin_t* CLAP_ABI FactoryCreate(const clap_plugin_factory_t*, const clap_host_t* host,
                                            const char* pluginId)
{
    if (host == nullptr || pluginId == nullptr || std::strcmp(pluginId, kDescriptor.id) != 0 ||
        !clap_version_is_compatible(host->clap_version))
        return nullptr;
    IPlugLockGuard guard(CreationLock());
    try
    {
        return (new ZarvoLimiterClap())->ClapPlugin(host, &kDescriptor);
    }
    catch (const std::bad_alloc&)
    {
        return nullptr;
    }
}

const clap_plugin_factory_t kFactory = {FactoryCount, FactoryDescriptor, FactoryCreate};

const void* CLAP_ABI EntryFactory(const char* factoryId)
{
    return factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0 ? &kFactory
                                                                                       : nullptr;
}
} // namespace

extern "C" ZARVO_CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION_INIT, EntryInit,
                                                                     EntryDeinit, EntryFactory};
