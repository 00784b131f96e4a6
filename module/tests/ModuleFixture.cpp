/*
 * Finds the built module beside the test program, loads it and brings its effect to a state tests
 * can use. Failures are recorded with GoogleTest and returned as null or false, so a caller only
 * has to stop. PrepareLoudSine has to run before PlayLoudSine, because it sets the rate and block
 * size that both assume.
 */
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
    // readlink adds no terminator, so the length is passed on explicitly; a failure (-1) becomes
    // an empty path.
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
    // LoadModule has already recorded why the module is null, so nothing is added here.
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

namespace
{
constexpr int kLoudBlock = 32;
constexpr double kLoudRate = 48000.0;

bool ProcessSine(vst3host::Vst3Plugin& plugin, double amplitude, long blocks)
{
    std::vector<double> in(kLoudBlock), out(kLoudBlock);
    for (long b = 0; b < blocks; ++b)
    {
        // The phase runs on across the blocks of one call: a 1 kHz period is 48 samples at 48 kHz,
        // longer than one block, so restarting at each block would break the sine. A new call
        // starts again at phase 0.
        for (int i = 0; i < kLoudBlock; ++i)
            in[static_cast<std::size_t>(i)] =
                amplitude *
                std::sin(2.0 * 3.14159265358979 * 1000.0 * (b * kLoudBlock + i) / kLoudRate);
        const double* inputs[] = {in.data()};
        double* outputs[] = {out.data()};
        if (plugin.Process64(inputs, outputs, kLoudBlock) != Steinberg::kResultOk)
        {
            ADD_FAILURE() << "process failed";
            return false;
        }
    }
    return true;
}
} // namespace

bool PrepareLoudSine(vst3host::Vst3Plugin& plugin)
{
    std::string error;
    if (!plugin.Setup(kLoudRate, kLoudBlock, Steinberg::Vst::kSample64, error))
    {
        ADD_FAILURE() << error;
        return false;
    }
    // SetParam takes normalized values, so the −12 dB is converted first.
    plugin.SetParam(kThresholdId, plugin.PlainToNormalized(kThresholdId, -12.0));
    plugin.SetParam(kAttackId, 0.0);
    return ProcessSine(plugin, 0.0, 1);
}

bool PlayLoudSine(vst3host::Vst3Plugin& plugin, double seconds)
{
    // One second is 48000 / 32 = 1500 blocks; a remainder shorter than a block is dropped.
    return ProcessSine(plugin, 1.0, static_cast<long>(seconds * kLoudRate / kLoudBlock));
}

std::vector<double> TestSignal(std::size_t frames)
{
    std::vector<double> signal(frames);
    for (std::size_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i);
        // The burst is the middle third: with 300 frames, frames 100 to 199.
        const bool burst = i >= frames / 3 && i < 2 * frames / 3;
        signal[i] =
            (burst ? 1.8 : 0.2) * std::sin(0.05 * t) + (burst ? 0.3 * std::sin(0.31 * t) : 0.0);
    }
    return signal;
}
