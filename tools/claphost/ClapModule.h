#pragma once
#include "clap/api/ClapPlugin.h"

#include <memory>
#include <string>

namespace claphost
{
// A CLAP module file loaded the way a host loads it: the shared library, its clap_entry, one
// init with the file's path and the plug-in factory. The destructor calls deinit (after a
// successful init) and unloads the library. [one thread]
class ClapModule
{
public:
    // The module at path, or null with the reason in error (a library that won't load, no
    // clap_entry, an incompatible version, a failing init, no plug-in factory).
    static std::shared_ptr<ClapModule> Load(const std::string& path, std::string& error);
    ~ClapModule();
    ClapModule(const ClapModule&) = delete;
    ClapModule& operator=(const ClapModule&) = delete;

    const clap_plugin_entry_t& Entry() const { return *entry; }
    const clap_plugin_factory_t& Factory() const { return *factory; }
    const std::string& Path() const { return path; }
    // The address of an exported symbol, or null.
    void* Symbol(const char* name) const;

private:
    ClapModule() = default;

    std::string path;
    void* library = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    const clap_plugin_factory_t* factory = nullptr;
    bool initialized = false;
};
} // namespace claphost
