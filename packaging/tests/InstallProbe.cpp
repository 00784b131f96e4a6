// zarvo-install-probe: what Windows and a host see of an installed ZarvoLimiter, printed as plain
// lines for the installer tests (run under Wine).
//   module PATH        loads the VST3 module (bundle folder or library) through our host: the
//                      factory's vendor, each class, then one instance of the effect set up and
//                      given one block
//   clap PATH          loads the CLAP module file through our CLAP host: the descriptor, then one
//                      instance activated and given one block
//   version FILE...    each file's version resource: the fixed file and product versions and
//                      the strings of its first language
//   entries            the uninstall entries of ZarvoLimiter (key or display name starting with
//                      "Zarvo") in the 64-bit and the 32-bit registry view, with all their values
//   quiet-uninstall    runs the entry's QuietUninstallString as Windows' settings do and waits
//                      for that process (the caller waits for the copy it starts)
// Exit code 0 when everything could be read, 1 otherwise (with a line on standard error).
#include "claphost/ClapModule.h"
#include "claphost/ClapPlugin.h"
#include "vst3host/HostText.h"
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fcntl.h>
#include <io.h>
#include <string>
#include <vector>
#include <windows.h>

namespace
{
// PrintEntries lists the subkeys of this key, and QuietUninstall opens one of them by name.
const wchar_t* const kUninstallKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall";

std::string Utf8(const std::wstring& text)
{
    // WideCharToMultiByte treats a zero length as an error, so empty text is answered before the
    // call.
    if (text.empty())
        return {};
    // The first call only measures and the second fills the string. The length is given
    // explicitly, so no terminator is counted or written.
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

// Returns the exit code 1, so that a command can report and leave in one statement.
int Fail(const std::string& message)
{
    std::fprintf(stderr, "zarvo-install-probe: %s\n", message.c_str());
    return 1;
}

// The plug-in is declared after the module, so on every return it is destroyed before this
// function's reference to the module goes.
int Module(const std::string& path)
{
    std::string error;
    const std::shared_ptr<vst3host::Vst3Module> module = vst3host::Vst3Module::Load(path, error);
    if (!module)
        return Fail(error);
    const Steinberg::PFactoryInfo& factory = module->FactoryInfo();
    std::printf("vendor: %s\n", vst3host::FixedText(factory.vendor, sizeof factory.vendor).c_str());
    // The version exists only in the extended class record; without it the last field is printed
    // empty, so the line keeps its four fields.
    for (const vst3host::Vst3ClassInfo& c : module->Classes())
        std::printf(
            "class: %s; %s; %s; %s\n", c.Name().c_str(), c.Category().c_str(),
            c.SubCategories().c_str(),
            c.hasInfo2 ? vst3host::FixedText(c.info2.version, sizeof c.info2.version).c_str() : "");

    // The steps run in this order and stop at the first failure, whose text is then in error.
    std::unique_ptr<vst3host::Vst3Plugin> plugin = module->CreateEffect(error);
    if (!plugin || !plugin->Initialize(error) ||
        !plugin->Setup(48000.0, 512, Steinberg::Vst::kSample32, error))
        return Fail(error);
    std::string titles;
    for (const Steinberg::Vst::ParameterInfo& info : plugin->Parameters())
        titles += (titles.empty() ? "" : ", ") + vst3host::Utf16ToUtf8(info.title);
    std::printf("instance: %s; %d in, %d out; parameters %s\n", plugin->ClassName().c_str(),
                plugin->InputChannels(), plugin->OutputChannels(), titles.c_str());
    std::vector<float> in(512, 0.5f);
    std::vector<float> out(512, 0.0f);
    const float* inputs[] = {in.data()};
    float* outputs[] = {out.data()};
    // The result is printed by name and doesn't affect the exit code; the samples that come out
    // aren't examined.
    std::printf("block: %s\n",
                vst3host::ResultName(plugin->Process32(inputs, outputs, 512)).c_str());
    return 0;
}

int Version(const std::wstring& file)
{
    DWORD ignored = 0;
    // A size of 0 means that the file has no version resource or can't be read; it is tested
    // before the data is fetched.
    const DWORD size = GetFileVersionInfoSizeW(file.c_str(), &ignored);
    std::vector<unsigned char> data(size);
    if (size == 0 || !GetFileVersionInfoW(file.c_str(), 0, size, data.data()))
        return Fail(Utf8(file) + ": no version resource");
    std::printf("%s\n", Utf8(file).c_str());
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    const auto numbers = [](DWORD high, DWORD low)
    {
        return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." +
               std::to_string(HIWORD(low)) + "." + std::to_string(LOWORD(low));
    };
    // The query for the root block returns a pointer into data, as do the queries below, so
    // nothing is freed and data has to outlive them.
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) &&
        length >= sizeof *fixed)
        std::printf("  fixed: file %s, product %s\n",
                    numbers(fixed->dwFileVersionMS, fixed->dwFileVersionLS).c_str(),
                    numbers(fixed->dwProductVersionMS, fixed->dwProductVersionLS).c_str());
    const wchar_t* const names[] = {L"CompanyName",  L"FileDescription", L"FileVersion",
                                    L"InternalName", L"LegalCopyright",  L"OriginalFilename",
                                    L"ProductName",  L"ProductVersion"};
    // The strings' block is named after the first language and code page the resource lists.
    WORD* translation = nullptr;
    // The length is in bytes here: at least one pair of language and code page, 4 bytes, has to be
    // present.
    if (!VerQueryValueW(data.data(), L"\\VarFileInfo\\Translation",
                        reinterpret_cast<void**>(&translation), &length) ||
        length < 2 * sizeof(WORD))
        return Fail(Utf8(file) + ": no translation list");
    wchar_t block[32];
    // Language 0x0409 with code page 0x04B0 gives "\StringFileInfo\040904b0\". Four digits each
    // make 25 characters and the terminator, which fits the 32.
    std::swprintf(block, 32, L"\\StringFileInfo\\%04x%04x\\", translation[0], translation[1]);
    for (const wchar_t* name : names)
    {
        wchar_t* value = nullptr;
        const std::wstring query = block + std::wstring(name);
        // A string the resource doesn't have is left out of the output and isn't a failure.
        if (VerQueryValueW(data.data(), query.c_str(), reinterpret_cast<void**>(&value), &length))
            std::printf("  %s: %s\n", Utf8(name).c_str(), Utf8(value).c_str());
    }
    return 0;
}

// Compares the first five characters without regard to case, so "zarvolimiter" matches too; a
// shorter text doesn't.
bool StartsWithZarvo(const std::wstring& text)
{
    return _wcsnicmp(text.c_str(), L"Zarvo", 5) == 0;
}

// One value as "NAME TYPE DATA".
std::string ValueLine(const std::wstring& name, DWORD type, const std::vector<BYTE>& data)
{
    // A REG_DWORD of another size isn't read as a number; it falls through to the last line, which
    // gives only the type.
    if (type == REG_DWORD && data.size() == sizeof(DWORD))
    {
        DWORD number = 0;
        std::memcpy(&number, data.data(), sizeof number);
        return Utf8(name) + " REG_DWORD " + std::to_string(number);
    }
    if (type == REG_SZ || type == REG_EXPAND_SZ)
    {
        // The registry doesn't guarantee a terminator, and stored data usually counts one. The
        // text is therefore built from the byte size and then cut at the first null, if there is
        // one.
        std::wstring text(reinterpret_cast<const wchar_t*>(data.data()),
                          data.size() / sizeof(wchar_t));
        text.erase(std::find(text.begin(), text.end(), L'\0'), text.end());
        return Utf8(name) + (type == REG_SZ ? " REG_SZ " : " REG_EXPAND_SZ ") + Utf8(text);
    }
    return Utf8(name) + " type " + std::to_string(type);
}

// Our entries of one registry view, each with its values sorted by name.
void PrintEntries(REGSAM view, const char* viewName)
{
    HKEY uninstall = nullptr;
    // The view flag has to be given here and again for each subkey, so that both opens look at the
    // same registry view. A key that can't be opened prints nothing.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUninstallKey, 0, KEY_READ | view, &uninstall) !=
        ERROR_SUCCESS)
        return;
    wchar_t keyName[256];
    for (DWORD index = 0;; ++index)
    {
        // RegEnumKeyExW overwrites the length with that of the name it found, so it is reset on
        // each pass. Key names have at most 255 characters, so 256 leaves room for the terminator.
        DWORD keyLength = 256;
        if (RegEnumKeyExW(uninstall, index, keyName, &keyLength, nullptr, nullptr, nullptr,
                          nullptr) != ERROR_SUCCESS)
            break;
        HKEY entry = nullptr;
        if (RegOpenKeyExW(uninstall, keyName, 0, KEY_READ | view, &entry) != ERROR_SUCCESS)
            continue;
        // Lines are collected before anything is printed, because whether the entry is ours may
        // depend on its DisplayName, which can come at any position among the values.
        std::vector<std::string> lines;
        std::wstring displayName;
        wchar_t valueName[256];
        for (DWORD v = 0;; ++v)
        {
            DWORD nameLength = 256;
            DWORD type = 0;
            DWORD dataSize = 0;
            // This call gets the type and data size only; the one below fetches the data.
            if (RegEnumValueW(entry, v, valueName, &nameLength, nullptr, &type, nullptr,
                              &dataSize) != ERROR_SUCCESS)
                break;
            // The additional two bytes keep the buffer non-empty for a value without data. The
            // size passed to the next call is still the measured one.
            std::vector<BYTE> data(dataSize + sizeof(wchar_t), 0);
            // The first call replaced the buffer size with the length of the name, so it has to be
            // restored.
            nameLength = 256;
            if (RegEnumValueW(entry, v, valueName, &nameLength, nullptr, &type, data.data(),
                              &dataSize) != ERROR_SUCCESS)
                continue;
            // Cuts the buffer to the bytes really read, so the padding never shows up as data.
            data.resize(dataSize);
            lines.push_back(ValueLine(valueName, type, data));
            if (std::wstring(valueName) == L"DisplayName" && type == REG_SZ)
                displayName.assign(reinterpret_cast<const wchar_t*>(data.data()),
                                   wcsnlen(reinterpret_cast<const wchar_t*>(data.data()),
                                           data.size() / sizeof(wchar_t)));
        }
        // Closed before the filter, so that skipping a foreign entry leaves no open handle.
        RegCloseKey(entry);
        if (!StartsWithZarvo(keyName) && !StartsWithZarvo(displayName))
            continue;
        // The registry promises no order of values; sorting makes the output the same from run to
        // run.
        std::sort(lines.begin(), lines.end());
        std::printf("%s view: %s\n", viewName, Utf8(keyName).c_str());
        for (const std::string& line : lines)
            std::printf("  %s\n", line.c_str());
    }
    RegCloseKey(uninstall);
}

// Looks only in the 64-bit view and only under the fixed key name, unlike PrintEntries, which
// searches both views.
int QuietUninstall()
{
    wchar_t command[2048];
    // The size is in bytes, not characters: 4096 for this buffer. RegGetValueW ends the string
    // with a null itself.
    DWORD size = sizeof command;
    const std::wstring key = std::wstring(kUninstallKey) + L"\\ZarvoLimiter";
    if (RegGetValueW(HKEY_LOCAL_MACHINE, key.c_str(), L"QuietUninstallString",
                     RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, command,
                     &size) != ERROR_SUCCESS)
        return Fail("no QuietUninstallString");
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // With no application name, Windows takes the program from the start of the command line.
    // CreateProcessW may write to that text, so it has to be a writable buffer and not a constant.
    if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return Fail("cannot start " + Utf8(command));
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    // Read only after the wait, since a process still running would report STILL_ACTIVE instead of
    // its own code.
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::printf("%s: exit code %lu\n", Utf8(command).c_str(), code);
    // Any nonzero code of the uninstaller becomes 1; the real one is in the printed line.
    return code == 0 ? 0 : 1;
}
// The same check as Module for the CLAP build, with one mono block of 512 frames at 48 kHz.
int Clap(const std::string& path)
{
    std::string error;
    const std::shared_ptr<claphost::ClapModule> module = claphost::ClapModule::Load(path, error);
    if (!module)
        return Fail(error);
    const clap_plugin_factory_t& factory = module->Factory();
    const clap_plugin_descriptor_t* d = factory.get_plugin_descriptor(&factory, 0);
    if (d == nullptr)
        return Fail("no descriptor");
    std::printf("clap: %s; %s; %s; %s\n", d->id, d->name, d->vendor, d->version);
    // Created with the id the descriptor gives, so the id isn't repeated here.
    std::unique_ptr<claphost::ClapPlugin> plugin =
        claphost::ClapPlugin::Create(module, d->id, error);
    // Activate gets no error text to fill, so an empty error means that it was activation that
    // failed.
    if (!plugin || !plugin->Activate(48000.0, 1, 512))
        return Fail(error.empty() ? "activate failed" : error);
    std::printf("parameters: %zu\n", plugin->ParamInfos().size());
    std::vector<float> in(512, 0.5f);
    std::vector<float> out(512, 0.0f);
    const clap_process_status status = plugin->Process32(in.data(), out.data(), 512);
    // Only CLAP_PROCESS_CONTINUE prints "continue"; every other status prints "failed". As in
    // Module, the exit code stays 0.
    std::printf("block: %s\n", status == CLAP_PROCESS_CONTINUE ? "continue" : "failed");
    return 0;
}
} // namespace

// The wide entry point receives the arguments as UTF-16, so paths outside the current code page
// arrive intact.
int wmain(int count, wchar_t** arguments)
{
    // Plain "\n" line ends in what the shell reads.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::vector<std::wstring> args(arguments, arguments + count);
    // Without arguments the command is empty, matches nothing below and ends at the usage message,
    // as does a known command with a wrong number of arguments.
    const std::wstring command = count > 1 ? args[1] : L"";
    if (command == L"module" && count == 3)
        return Module(Utf8(args[2]));
    if (command == L"clap" && count == 3)
        return Clap(Utf8(args[2]));
    if (command == L"version" && count >= 3)
    {
        int result = 0;
        // The results are combined with |=, so a file that fails doesn't stop the ones after it,
        // yet one failure makes the exit code 1.
        for (int i = 2; i < count; ++i)
            result |= Version(args[static_cast<std::size_t>(i)]);
        return result;
    }
    if (command == L"entries" && count == 2)
    {
        // A 32-bit installer's entries land in the 32-bit view unless it asks otherwise, so both
        // are listed. Finding none is still exit code 0.
        PrintEntries(KEY_WOW64_64KEY, "64-bit");
        PrintEntries(KEY_WOW64_32KEY, "32-bit");
        return 0;
    }
    if (command == L"quiet-uninstall" && count == 2)
        return QuietUninstall();
    return Fail("usage: zarvo-install-probe module PATH | clap PATH | version FILE... | entries | "
                "quiet-uninstall");
}
