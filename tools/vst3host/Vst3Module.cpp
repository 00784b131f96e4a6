/*
 * Loads a VST3 plug-in binary, runs its entry function, fetches its class factory and copies the
 * class records, then creates plug-ins from them. Load takes either a bundle folder, in which it
 * works out the binary's path, or the binary itself, and reports the step that failed through
 * `error` with a null result. The module owns the library handle and the factory, and its
 * destructor gives them up in reverse order. CreateEffect picks a class from the stored list and
 * leaves the creation to CreatePlugin, which hands the new plug-in a shared pointer to the module.
 */
#include "Vst3Module.h"

#include "HostText.h"
#include "Vst3Plugin.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/VstTypes.h"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#endif

using namespace Steinberg;

namespace vst3host
{
namespace
{
// Base name of a bundle folder without its ".vst3" suffix and without trailing separators. Given
// the full path (FullPath), so that "Bundle.vst3/." or "Bundle.vst3/Contents/.." name the bundle.
std::string BundleName(std::string folder)
{
    // "/plugins/Gain.vst3/" loses its last slash, then its parent folder and then the suffix,
    // leaving "Gain".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    const std::size_t slash = folder.find_last_of("/\\");
    std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
    const std::string suffix = ".vst3";
    // A folder called just ".vst3" keeps its name, since stripping the suffix would leave nothing.
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}

std::string JoinPath(std::string folder, const std::string& rest)
{
    while (!folder.empty() && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    return folder + "/" + rest;
}

// Fills a record with kUnwrittenByte, lets `get` fill it and keeps a copy of its bytes.
template <class Record, class Get>
bool ReadRecord(Record& record, std::vector<std::uint8_t>& raw, Get get)
{
    // Bytes that `get` does not write keep this value and are copied to `raw` with the rest, so
    // untouched parts of a record can be recognised later.
    std::memset(&record, Vst3Module::kUnwrittenByte, sizeof(Record));
    if (get(&record) != kResultOk)
    {
        // Whatever a failed call wrote is discarded, and `raw` stays as it was.
        record = Record{};
        return false;
    }
    raw.resize(sizeof(Record));
    std::memcpy(raw.data(), &record, sizeof(Record));
    return true;
}

#if defined(_WIN32)
bool IsFolder(const std::wstring& path)
{
    // The invalid value has all bits set and would pass the directory test, so it has to be ruled
    // out first.
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

std::wstring Widen(const std::string& text)
{
    std::u16string wide = Utf8ToUtf16(text);
    // wchar_t is 16 bits on Windows, so each UTF-16 unit is carried over unchanged and surrogate
    // pairs stay intact.
    return std::wstring(wide.begin(), wide.end());
}

// The folder as an absolute path without "." and ".." parts (the path itself when that fails).
std::string FullPath(const std::string& folder)
{
    const std::wstring wide = Widen(folder);
    wchar_t full[4096];
    const DWORD length = GetFullPathNameW(wide.c_str(), 4096, full, nullptr);
    // Zero means failure; a length that does not fit is the size the buffer would need, and `full`
    // then holds no usable path.
    if (length == 0 || length >= 4096)
        return folder;
    const std::u16string text(full, full + length);
    return Utf16ToUtf8(text.c_str(), text.size());
}

std::string SystemMessage(DWORD code)
{
    char* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // `buffer`, which explains the cast and the LocalFree below.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 ? std::string(buffer, length) : "error " + std::to_string(code);
    if (buffer != nullptr)
        LocalFree(buffer);
    // System messages usually end in a full stop and a line break, which would split the error
    // line they are put into.
    while (!text.empty() &&
           (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

// GetProcAddress gives a generic function pointer; the detour through void(*)() keeps the
// compiler's function-type cast check quiet about the deliberate conversion.
template <class Function> Function FindFunction(void* handle, const char* name)
{
    const FARPROC proc = GetProcAddress(static_cast<HMODULE>(handle), name);
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}
#else
bool IsFolder(const std::string& path)
{
    struct stat status;
    // stat follows symbolic links, so a link to a bundle folder counts as a folder too.
    return stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The folder as an absolute path without "." and ".." parts (the path itself when that fails).
std::string FullPath(const std::string& folder)
{
    // Given a null buffer, realpath allocates the result with malloc, so it is released with free
    // once copied. It fails for a path that does not exist.
    char* full = realpath(folder.c_str(), nullptr);
    if (full == nullptr)
        return folder;
    std::string result = full;
    std::free(full);
    return result;
}

// The bundle's architecture folder: "<machine>-linux", the machine as uname reports it.
std::string ArchitectureFolder()
{
    struct utsname names;
    if (uname(&names) != 0)
        return "x86_64-linux";
    return std::string(names.machine) + "-linux";
}

template <class Function> Function FindFunction(void* handle, const char* name)
{
    return reinterpret_cast<Function>(dlsym(handle, name));
}
#endif
} // namespace

std::string Vst3ClassInfo::Name() const
{
    return FixedText(info.name, sizeof(info.name));
}

std::string Vst3ClassInfo::Category() const
{
    return FixedText(info.category, sizeof(info.category));
}

std::string Vst3ClassInfo::SubCategories() const
{
    // `info2` is only filled when the factory offered the second record; otherwise the text is
    // empty.
    return hasInfo2 ? FixedText(info2.subCategories, sizeof(info2.subCategories)) : std::string();
}

std::shared_ptr<Vst3Module> Vst3Module::Load(const std::string& path, std::string& error)
{
    std::shared_ptr<Vst3Module> module(new Vst3Module());
#if defined(_WIN32)
    // A bundle "C:/p/Gain.vst3" gives "C:/p/Gain.vst3/Contents/x86_64-win/Gain.vst3". The name
    // comes from the full path, the folder part from the path as given.
    module->libraryPath =
        IsFolder(Widen(path))
            ? JoinPath(path, "Contents/x86_64-win/" + BundleName(FullPath(path)) + ".vst3")
            : path;
    // LoadLibrary wants backslashes: with forward slashes it may treat the name as relative.
    std::wstring widePath = Widen(module->libraryPath);
    for (wchar_t& c : widePath)
        c = c == L'/' ? L'\\' : c;
    const HMODULE library = LoadLibraryW(widePath.c_str());
    if (library == nullptr)
    {
        error = "cannot load " + module->libraryPath + ": " + SystemMessage(GetLastError());
        return nullptr;
    }
    module->handle = library;
    const auto initDll = FindFunction<InitModuleProc>(library, "InitDll");
    // InitDll is optional, and a library without it carries on. When it fails, the library is
    // unloaded here without calling ExitDll, and the cleared handle keeps the destructor from
    // unloading it again.
    if (initDll != nullptr && !initDll())
    {
        FreeLibrary(library);
        module->handle = nullptr;
        error = "InitDll of " + module->libraryPath + " failed";
        return nullptr;
    }
    module->exitFunction = FindFunction<ExitModuleProc>(library, "ExitDll");
#else
    // On an x86_64 machine "/p/Gain.vst3" gives "/p/Gain.vst3/Contents/x86_64-linux/Gain.so".
    module->libraryPath = IsFolder(path) ? JoinPath(path, "Contents/" + ArchitectureFolder() + "/" +
                                                              BundleName(FullPath(path)) + ".so")
                                         : path;
    // RTLD_NOW makes an unresolved function fail here, with a reason to report, instead of at its
    // first call. RTLD_LOCAL keeps the plug-in's symbols from resolving references in libraries
    // loaded later.
    void* library = dlopen(module->libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        const char* reason = dlerror();
        error = "cannot load " + module->libraryPath + ": " + (reason ? reason : "unknown error");
        return nullptr;
    }
    module->handle = library;
    const auto moduleEntry = FindFunction<ModuleEntryProc>(library, "ModuleEntry");
    // Unlike InitDll, ModuleEntry is required. ModuleExit, looked up further down, may be absent,
    // and the destructor checks for that.
    if (moduleEntry == nullptr)
    {
        dlclose(library);
        module->handle = nullptr;
        error = module->libraryPath + " exports no ModuleEntry";
        return nullptr;
    }
    if (!moduleEntry(library))
    {
        dlclose(library);
        module->handle = nullptr;
        error = "ModuleEntry of " + module->libraryPath + " failed";
        return nullptr;
    }
    module->exitFunction = FindFunction<ExitModuleProc>(library, "ModuleExit");
#endif
    // From here on the destructor undoes the load (exit function, then unload).
    const auto getFactory = FindFunction<GetFactoryProc>(module->handle, "GetPluginFactory");
    if (getFactory == nullptr)
    {
        error = module->libraryPath + " exports no GetPluginFactory";
        return nullptr;
    }
    // The reference that GetPluginFactory returns is taken over without another addRef, so the
    // module's single release balances it.
    module->factory = InterfacePtr<IPluginFactory>::Adopt(getFactory());
    if (!module->factory)
    {
        error = "GetPluginFactory of " + module->libraryPath + " gave no factory";
        return nullptr;
    }
    module->ReadClasses();
    return module;
}

Vst3Module::~Vst3Module()
{
    classes.clear();
    // The factory's code lives in the library, so its reference must go before the exit function
    // runs and the library is unloaded; a later release would call into unmapped code.
    factory.reset();
    if (handle == nullptr)
        return;
    if (exitFunction != nullptr)
        exitFunction();
#if defined(_WIN32)
    FreeLibrary(static_cast<HMODULE>(handle));
#else
    dlclose(handle);
#endif
}

std::unique_ptr<Vst3Plugin> Vst3Module::CreatePlugin(std::size_t position, std::string& error)
{
    // `position` counts the entries of `classes`, not the factory's own numbering: if class 0
    // could not be read, position 0 is the factory's class 1. Creation goes by the class id, so
    // the two need not agree.
    if (position >= classes.size())
    {
        error = "the module has no class " + std::to_string(position);
        return nullptr;
    }
    const Vst3ClassInfo& entry = classes[position];
    void* object = nullptr;
    const tresult result = factory->createInstance(entry.info.cid, Vst::IComponent::iid, &object);
    // A factory that reports success but gives no object is treated as a failure too.
    if (result != kResultOk || object == nullptr)
    {
        error = "the factory cannot create \"" + entry.Name() + "\" (" + ResultName(result) + ")";
        return nullptr;
    }
    // shared_from_this needs the module to be held by a shared_ptr already, as the one from Load
    // is.
    return std::unique_ptr<Vst3Plugin>(new Vst3Plugin(
        shared_from_this(),
        InterfacePtr<Vst::IComponent>::Adopt(static_cast<Vst::IComponent*>(object)), entry.Name()));
}

std::unique_ptr<Vst3Plugin> Vst3Module::CreateEffect(std::string& error)
{
    for (std::size_t i = 0; i < classes.size(); ++i)
    {
        // The first class whose category matches exactly wins; later ones can be reached through
        // CreatePlugin.
        if (classes[i].Category() == Vst::kVstAudioEffectClass)
            return CreatePlugin(i, error);
    }
    error = libraryPath + " offers no \"" + Vst::kVstAudioEffectClass + "\"";
    return nullptr;
}

void* Vst3Module::Symbol(const char* name) const
{
    if (handle == nullptr || name == nullptr)
        return nullptr;
    return FindFunction<void*>(handle, name);
}

void Vst3Module::ReadClasses()
{
    IPluginFactory* plain = factory.get();
    hasFactoryInfo =
        ReadRecord(factoryInfo, rawFactoryInfo,
                   [plain](PFactoryInfo* info) { return plain->getFactoryInfo(info); });
    // A factory without the newer interfaces leaves these pointers empty, and the loop then skips
    // the records they would supply. Both references are released when the method ends.
    const InterfacePtr<IPluginFactory2> factory2 = factory.Query<IPluginFactory2>();
    const InterfacePtr<IPluginFactory3> factory3 = factory.Query<IPluginFactory3>();
    const int32 count = plain->countClasses();
    for (int32 i = 0; i < count; ++i)
    {
        Vst3ClassInfo entry;
        entry.index = i;
        // A class without a readable basic record is left out of the list, while a failed extended
        // record only leaves its flag false. entry.index still holds the factory's number after
        // such a gap.
        if (!ReadRecord(entry.info, entry.raw,
                        [plain, i](PClassInfo* info) { return plain->getClassInfo(i, info); }))
            continue;
        if (factory2)
        {
            IPluginFactory2* f2 = factory2.get();
            entry.hasInfo2 =
                ReadRecord(entry.info2, entry.raw2,
                           [f2, i](PClassInfo2* info) { return f2->getClassInfo2(i, info); });
        }
        if (factory3)
        {
            IPluginFactory3* f3 = factory3.get();
            entry.hasInfoW =
                ReadRecord(entry.infoW, entry.rawW,
                           [f3, i](PClassInfoW* info) { return f3->getClassInfoUnicode(i, info); });
        }
        classes.push_back(std::move(entry));
    }
}
} // namespace vst3host
