#include "module/tests/ModuleFixture.h"

#include "vst3host/HostText.h"

#include <cmath>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <unistd.h>
#endif

using namespace vst3host;

std::string BesideProgram(const std::string& relative)
{
#if defined(_WIN32)
    wchar_t self[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::u16string wide(self, self + length);
    const std::string path = Utf16ToUtf8(wide.c_str(), wide.size());
    const std::string folder = path.substr(0, path.find_last_of("\\/"));
#else
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    const std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    const std::string folder = path.substr(0, path.find_last_of('/'));
#endif
    return folder + "/" + relative;
}

std::shared_ptr<Vst3Module> LoadModule()
{
    std::string error;
    std::shared_ptr<Vst3Module> module =
        Vst3Module::Load(BesideProgram(ZARVO_MODULE_BUNDLE), error);
    EXPECT_TRUE(module) << error;
    return module;
}

std::unique_ptr<Vst3Plugin> MakeEffect(const std::shared_ptr<Vst3Module>& module,
                                       Steinberg::int32 maxBlock, Steinberg::int32 sampleSize)
{
    if (!module)
        return nullptr;
    std::string error;
    std::unique_ptr<Vst3Plugin> plugin = module->CreateEffect(error);
    EXPECT_TRUE(plugin) << error;
    if (!plugin)
        return nullptr;
    if (!plugin->Initialize(error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    if (maxBlock > 0 && !plugin->Setup(44100.0, maxBlock, sampleSize, error))
    {
        ADD_FAILURE() << error;
        return nullptr;
    }
    return plugin;
}

std::vector<double> TestSignal(std::size_t frames)
{
    std::vector<double> signal(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i);
        const bool burst = i >= frames / 3 && i < 2 * frames / 3;
        signal[i] =
            (burst ? 1.8 : 0.2) * std::sin(0.05 * t) + (burst ? 0.3 * std::sin(0.31 * t) : 0.0);
    }
    return signal;
}
