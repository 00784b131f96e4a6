#pragma once
#include "InterfacePtr.h"
#include "vst3/api/IPluginFactory.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vst3host
{
class Vst3Plugin;

// One class of a module's factory, in the forms the factory offers. Each `raw` vector holds the
// bytes of the record as the factory left them in a buffer first filled with
// Vst3Module::kUnwrittenByte, so a test can see which bytes were written (a record that was
// zero-filled before its fields were set shows no kUnwrittenByte at all).
struct Vst3ClassInfo
{
    Steinberg::int32 index = 0;
    Steinberg::PClassInfo info{};
    std::vector<std::uint8_t> raw;
    bool hasInfo2 = false; // IPluginFactory2 answered getClassInfo2
    Steinberg::PClassInfo2 info2{};
    std::vector<std::uint8_t> raw2;
    bool hasInfoW = false; // IPluginFactory3 answered getClassInfoUnicode
    Steinberg::PClassInfoW infoW{};
    std::vector<std::uint8_t> rawW;

    std::string Name() const;
    std::string Category() const;
    std::string SubCategories() const; // empty without info2
};

// A loaded VST3 module: its library, the exported entry and exit functions, and its factory with
// the list of classes read once at load time. Plug-ins made from it share ownership of the
// module, so it is unloaded only after the last of them is gone: the factory is released first,
// then the exit function runs (ExitDll on Windows, ModuleExit on Linux), then the library is
// unloaded. [main thread]
class Vst3Module : public std::enable_shared_from_this<Vst3Module>
{
public:
    static constexpr std::uint8_t kUnwrittenByte = 0xA5;

    // `path` is a bundle folder (NAME.vst3/, whose library is Contents/<machine>-linux/NAME.so on
    // Linux and Contents/x86_64-win/NAME.vst3 on Windows) or the library file itself. Calls the
    // entry function (ModuleEntry with the library handle, required on Linux; InitDll when the
    // module has one on Windows) and GetPluginFactory. Null with a one-line `error` on failure,
    // after undoing whatever was done.
    static std::shared_ptr<Vst3Module> Load(const std::string& path, std::string& error);
    ~Vst3Module();
    Vst3Module(const Vst3Module&) = delete;
    Vst3Module& operator=(const Vst3Module&) = delete;

    // The library file that was loaded.
    const std::string& LibraryPath() const { return libraryPath; }
    // Borrowed: valid while the module lives.
    Steinberg::IPluginFactory* Factory() const { return factory.get(); }
    // False when getFactoryInfo failed; `raw` as in Vst3ClassInfo.
    bool HasFactoryInfo() const { return hasFactoryInfo; }
    const Steinberg::PFactoryInfo& FactoryInfo() const { return factoryInfo; }
    const std::vector<std::uint8_t>& RawFactoryInfo() const { return rawFactoryInfo; }
    // The classes whose getClassInfo succeeded, in factory order.
    const std::vector<Vst3ClassInfo>& Classes() const { return classes; }

    // Creates an instance of the class at `position` in Classes() as an IComponent. Null with
    // `error` when the factory refuses.
    std::unique_ptr<Vst3Plugin> CreatePlugin(std::size_t position, std::string& error);
    // The first class of category "Audio Module Class".
    std::unique_ptr<Vst3Plugin> CreateEffect(std::string& error);
    // An exported symbol of the library, or null.
    void* Symbol(const char* name) const;

private:
    Vst3Module() = default;
    void ReadClasses();

    std::string libraryPath;
    void* handle = nullptr;                           // dlopen handle or HMODULE
    Steinberg::ExitModuleProc exitFunction = nullptr; // ExitDll or ModuleExit, when exported
    InterfacePtr<Steinberg::IPluginFactory> factory;
    bool hasFactoryInfo = false;
    Steinberg::PFactoryInfo factoryInfo{};
    std::vector<std::uint8_t> rawFactoryInfo;
    std::vector<Vst3ClassInfo> classes;
};
} // namespace vst3host
