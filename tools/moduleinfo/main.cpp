// zarvo-moduleinfo BUNDLE: loads the VST3 module in BUNDLE through the test host and writes
// BUNDLE/Contents/Resources/moduleinfo.json from its factory, listing the editor snapshots found
// in Contents/Resources/Snapshots. Run at build time (under Wine for the Windows module), so the
// file always says what the factory says.
#include "ModuleInfo.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
int Fail(const std::string& message)
{
    std::fprintf(stderr, "zarvo-moduleinfo: %s\n", message.c_str());
    return 1;
}

// The bundle folder's base name without ".vst3".
std::string BundleName(const fs::path& bundle)
{
    fs::path folder = bundle;
    if (!folder.has_filename())
        folder = folder.parent_path();
    std::string name = folder.filename().u8string();
    const std::string suffix = ".vst3";
    if (name.size() > suffix.size() &&
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.erase(name.size() - suffix.size());
    return name;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
        return Fail("usage: zarvo-moduleinfo BUNDLE.vst3");
    const fs::path bundle = fs::u8path(argv[1]);
    const fs::path resources = bundle / "Contents" / "Resources";
    const fs::path target = resources / "moduleinfo.json";

    std::string error;
    const std::shared_ptr<vst3host::Vst3Module> module =
        vst3host::Vst3Module::Load(bundle.u8string(), error);
    if (!module)
        return Fail(error);
    if (!module->HasFactoryInfo())
        return Fail(bundle.u8string() + ": the factory gives no factory info");
    const std::string json = ModuleInfoJson(*module, BundleName(bundle), resources.u8string());

    // Written beside the target and renamed over it, so a failure leaves no half-written file.
    std::error_code fsError;
    fs::create_directories(resources, fsError);
    const fs::path temporary = resources / "moduleinfo.json.tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << json;
        out.close();
        if (!out)
        {
            fs::remove(temporary, fsError);
            return Fail("cannot write " + temporary.u8string());
        }
    }
    fs::remove(target, fsError);
    fs::rename(temporary, target, fsError);
    if (fsError)
    {
        fs::remove(temporary, fsError);
        return Fail("cannot write " + target.u8string());
    }
    return 0;
}
