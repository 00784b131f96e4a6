/*
 * Loads a CLAP library, initialises its entry point and fetches the plug-in factory, with one set
 * of helpers for Windows and one for dlopen platforms. Load goes step by step, and a failure
 * returns null with the reason in error; dropping the half-built module then lets the destructor
 * undo just the steps that succeeded. Whatever comes from the library must not be used after the
 * module is gone.
 */
#include "ClapModule.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace claphost
{
namespace
{
#if defined(_WIN32)
void* OpenLibrary(const std::string& path, std::string& error)
{
    // With length -1 the count includes the terminator, so "abc" gives 4. If conversion fails n is
    // 0, and the buffer still gets one character, leaving an empty path.
    const int n = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(n > 0 ? n : 1), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, wide.data(), n);
    HMODULE handle = LoadLibraryW(wide.c_str());
    if (handle == nullptr)
        error =
            "LoadLibrary failed for " + path + " (error " + std::to_string(GetLastError()) + ")";
    return handle;
}
void* FindSymbol(void* library, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}
void CloseLibrary(void* library)
{
    FreeLibrary(static_cast<HMODULE>(library));
}
#else
void* OpenLibrary(const std::string& path, std::string& error)
{
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call; RTLD_LOCAL keeps
    // this library's symbols from being used to resolve those of libraries loaded later.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        error = dlerror();
    return handle;
}
void* FindSymbol(void* library, const char* name)
{
    return dlsym(library, name);
}
void CloseLibrary(void* library)
{
    dlclose(library);
}
#endif
} // namespace

std::shared_ptr<ClapModule> ClapModule::Load(const std::string& path, std::string& error)
{
    std::shared_ptr<ClapModule> module(new ClapModule());
    module->path = path;
    module->library = OpenLibrary(path, error);
    if (module->library == nullptr)
        return nullptr;
    module->entry =
        static_cast<const clap_plugin_entry_t*>(FindSymbol(module->library, "clap_entry"));
    if (module->entry == nullptr)
    {
        error = "no clap_entry in " + path;
        return nullptr;
    }
    if (!clap_version_is_compatible(module->entry->clap_version))
    {
        error = "incompatible CLAP version";
        return nullptr;
    }
    if (!module->entry->init(path.c_str()))
    {
        error = "clap_entry.init failed";
        return nullptr;
    }
    // Set before the factory is checked, so a module without one still gets the deinit that pairs
    // with its init.
    module->initialized = true;
    module->factory = static_cast<const clap_plugin_factory_t*>(
        module->entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    if (module->factory == nullptr)
    {
        error = "no plug-in factory";
        return nullptr;
    }
    return module;
}

ClapModule::~ClapModule()
{
    // deinit must run before the library is closed, because its code lives there.
    if (initialized)
        entry->deinit();
    if (library != nullptr)
        CloseLibrary(library);
}

void* ClapModule::Symbol(const char* name) const
{
    return FindSymbol(library, name);
}
} // namespace claphost
