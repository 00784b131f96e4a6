// The DSP library as an LV2 host loads it: through lilv, from the build tree's bundle, compared
// with the VST3 module (the renderer and the test host) where the two must agree.
#include "LilvHost.h"
#include "lv2/module/ZarvoLimiterLV2.h"
#include "module/tests/ModuleFixture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <lv2/presets/presets.h>
#include <sndfile.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;

std::vector<float> FloatSignal(std::size_t frames)
{
    const std::vector<double> wide = TestSignal(frames);
    return std::vector<float>(wide.begin(), wide.end());
}

std::vector<float> LoudSine(std::size_t frames, double amplitude)
{
    std::vector<float> out(frames);
    for (std::size_t i = 0; i < frames; ++i)
        out[i] = static_cast<float>(amplitude * std::sin(2.0 * M_PI * 1000.0 * i / kRate));
    return out;
}

bool WriteWav(const std::string& path, const std::vector<float>& samples)
{
    SF_INFO info = {};
    info.samplerate = static_cast<int>(kRate);
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
    if (file == nullptr)
        return false;
    const auto n = static_cast<sf_count_t>(samples.size());
    const bool written = sf_writef_float(file, samples.data(), n) == n;
    return sf_close(file) == 0 && written;
}

std::vector<float> ReadWav(const std::string& path)
{
    SF_INFO info = {};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr || info.channels != 1)
        return {};
    std::vector<float> samples(static_cast<std::size_t>(info.frames));
    sf_readf_float(file, samples.data(), info.frames);
    sf_close(file);
    return samples;
}

double LargestDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double largest = a.size() == b.size() ? 0.0 : INFINITY;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(a[i]) - b[i]));
    return largest;
}

// A folder of the test's own for the renderer's files, removed afterwards.
struct TempDir
{
    TempDir()
    {
        char pattern[] = "/tmp/zarvo-lv2-XXXXXX";
        path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~TempDir() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string path;
};

// The output lined up with the input, as the renderer writes it: the first `latency` frames the
// plug-in reports are dropped, and as many frames of silence after the input bring out the rest.
// inPlace hands the host's one buffer as input and output.
std::vector<float> RenderAligned(LilvHost::Instance& lv2, const std::vector<float>& input,
                                 std::size_t block, bool inPlace = false)
{
    std::vector<float> output(input.size());
    if (inPlace)
    {
        output = input;
        lv2.Render(output.data(), output.data(), output.size(), block);
    }
    else
    {
        lv2.Render(input.data(), output.data(), input.size(), block);
    }
    const auto latency = static_cast<std::size_t>(lv2.Control("latency"));
    std::vector<float> tail(latency);
    lv2.Render(tail.data(), tail.data(), tail.size(), block);
    output.insert(output.end(), tail.begin(), tail.end());
    output.erase(output.begin(), output.begin() + static_cast<std::ptrdiff_t>(latency));
    return output;
}

// The limiter's own object on the LV2 binding: what the core says for the same settings.
void SetPlain(ZarvoLimiterLV2& core, int paramIdx, double plain)
{
    core.Param(paramIdx)->SetValue(plain);
    core.ParameterChanged(paramIdx);
}
} // namespace

TEST(LV2Dsp, OutputMatchesTheVst3Renderer)
{
    struct Setting
    {
        const char* port;
        const char* renderName;
        float value;
        const char* renderText = nullptr; // a list item, which the renderer takes by its text
    };
    struct Case
    {
        const char* name;
        const char* preset; // for the renderer; the LV2 host sets the preset's ports itself
        std::vector<Setting> settings;
    };
    const Case cases[] = {
        {"threshold and attack",
         nullptr,
         {{"threshold", "Threshold", -12.0f}, {"attack", "Attack", 1.0f}}},
        {"brick wall with makeup",
         "Brick wall limiter",
         {{"attack", "Attack", 0.0f},
          {"threshold", "Threshold", -0.1f},
          {"makeup_gain", "Makeup Gain", 6.0f}}},
        {"soft knee, slow release",
         nullptr,
         {{"softness", "Softness", -0.5f},
          {"release", "Release", 80.0f},
          {"threshold", "Threshold", -20.0f}}},
        {"sample-peak ceiling",
         nullptr,
         {{"ceiling_mode", "Ceiling Mode", 1.0f, "Sample peak"}, {"ceiling", "Ceiling", -3.0f}}},
        {"true-peak ceiling over makeup",
         nullptr,
         {{"ceiling_mode", "Ceiling Mode", 2.0f, "True peak"},
          {"makeup_gain", "Makeup Gain", 6.0f},
          {"threshold", "Threshold", -6.0f}}},
    };
    TempDir dir;
    ASSERT_FALSE(dir.path.empty());
    const std::vector<float> input = FloatSignal(24000);
    const std::string in = dir.path + "/in.wav";
    ASSERT_TRUE(WriteWav(in, input));
    LilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string out = dir.path + "/out.wav";
        std::string command = std::string("'") + ZARVO_RENDER + "' --no-progress --block 512";
        if (c.preset != nullptr)
            command += std::string(" --preset '") + c.preset + "'";
        for (const Setting& s : c.settings)
            command += " --set '" + std::string(s.renderName) + "=" +
                       (s.renderText != nullptr ? s.renderText : std::to_string(s.value)) + "'";
        command += " '" + in + "' '" + out + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        const std::vector<float> rendered = ReadWav(out);
        ASSERT_EQ(rendered.size(), input.size());

        // The host's block length is its own business: 512 like the renderer's, and 100.
        for (const std::size_t block : {std::size_t{512}, std::size_t{100}})
        {
            SCOPED_TRACE(block);
            LilvHost::Instance lv2(host, kRate, 512);
            ASSERT_TRUE(lv2.Valid());
            for (const Setting& s : c.settings)
                lv2.Control(s.port) = std::stof(std::to_string(s.value));
            lv2.Reactivate(); // the renderer, too, sets the plug-in up after the settings
            EXPECT_LE(LargestDifference(RenderAligned(lv2, input, block), rendered), 1e-6);
        }
        // In place: the host hands one buffer as input and output.
        LilvHost::Instance inPlace(host, kRate, 512);
        for (const Setting& s : c.settings)
            inPlace.Control(s.port) = std::stof(std::to_string(s.value));
        inPlace.Reactivate();
        EXPECT_LE(LargestDifference(RenderAligned(inPlace, input, 512, true), rendered), 1e-6);
    }
}

TEST(LV2Dsp, ReportsGainReductionLatencyAndBypass)
{
    LilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    // The reading after half a second of a 1 kHz sine at Threshold −12 dB, Attack 0 ms.
    struct Case
    {
        double amplitude;
        double reductionDb;
    };
    for (const Case& c : {Case{1.0, 12.0}, Case{0.5, 6.0}, Case{0.1, 0.0}})
    {
        SCOPED_TRACE(c.amplitude);
        LilvHost::Instance lv2(host, kRate, 256);
        lv2.Control("threshold") = -12.0f;
        lv2.Control("attack") = 0.0f;
        const std::vector<float> input = LoudSine(24000, c.amplitude);
        std::vector<float> output(input.size());
        lv2.Render(input.data(), output.data(), input.size(), 256);
        EXPECT_NEAR(lv2.Control("gain_reduction"), c.reductionDb, 0.1);
        EXPECT_EQ(lv2.Control("latency"), 0.0f);
    }

    // The latency port tells what the core reports for each ceiling mode.
    for (const int mode : {0, 1, 2})
    {
        SCOPED_TRACE(mode);
        ZarvoLimiterLV2 core;
        core.SetSampleRate(kRate);
        SetPlain(core, ZarvoLimiterLV2::kCeilingMode, mode);
        LilvHost::Instance lv2(host, kRate, 256);
        lv2.Control("ceiling_mode") = static_cast<float>(mode);
        std::vector<float> silence(256), output(256);
        lv2.Render(silence.data(), output.data(), 256, 256);
        EXPECT_EQ(lv2.Control("latency"), static_cast<float>(core.LatencySamples()));
        EXPECT_EQ(core.LatencySamples() > 0, mode != 0); // a lookahead only with a ceiling
    }

    // Enabled is inverted bypass: 0 passes the input through untouched.
    LilvHost::Instance bypassed(host, kRate, 256);
    bypassed.Control("threshold") = -30.0f;
    bypassed.Control("enabled") = 0.0f;
    const std::vector<float> input = LoudSine(1024, 1.0);
    std::vector<float> output(input.size());
    bypassed.Render(input.data(), output.data(), input.size(), 256);
    EXPECT_EQ(output, input);
    bypassed.Control("enabled") = 1.0f;
    bypassed.Render(input.data(), output.data(), input.size(), 256);
    EXPECT_GT(LargestDifference(output, input), 0.5);
}

TEST(LV2Dsp, ControlPortsApplyWhenTheyChange)
{
    LilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    LilvHost::Instance lv2(host, kRate, 512);
    lv2.Control("attack") = 0.0f;
    const std::vector<float> input = LoudSine(4096, 1.0);
    std::vector<float> output(input.size());
    const auto reductionAfter = [&]
    {
        lv2.Render(input.data(), output.data(), input.size(), 512);
        return lv2.Control("gain_reduction");
    };
    // At Threshold 0 dB the soft knee takes a twentieth of a dB off a full-scale sine.
    EXPECT_NEAR(reductionAfter(), 0.0, 0.1);
    lv2.Control("threshold") = -12.0f; // between two blocks
    EXPECT_NEAR(reductionAfter(), 12.0, 0.1);

    // A state restored while the port keeps its value: the next blocks keep the state's
    // threshold (an unchanged port is not applied again) until the host writes the port.
    LilvHost::Instance unlimited(host, kRate, 512);
    unlimited.Control("attack") = 0.0f;
    unlimited.Render(input.data(), output.data(), 512, 512);
    ASSERT_TRUE(lv2.RestoreBlob(unlimited.SaveBlob()));
    EXPECT_NEAR(reductionAfter(), 0.0, 0.1);
    lv2.Control("threshold") = -6.0f;
    EXPECT_NEAR(reductionAfter(), 6.0, 0.1);
}

TEST(LV2State, RoundTripAndTheVst3Blob)
{
    LilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    struct Setting
    {
        const char* port;
        Steinberg::Vst::ParamID vst3Id;
        float value;
    };
    const Setting settings[] = {{"threshold", kThresholdId, -6.0f},
                                {"softness", kSoftnessId, -1.0f},
                                {"ceiling_mode", 5, 2.0f},
                                {"ceiling", 6, -3.0f}};
    std::vector<float> silence(64), output(64);

    LilvHost::Instance saved(host, kRate, 64);
    for (const Setting& s : settings)
        saved.Control(s.port) = s.value;
    saved.Control("enabled") = 0.0f;
    saved.Render(silence.data(), output.data(), 64, 64);
    const std::vector<std::uint8_t> blob = saved.SaveBlob();
    ASSERT_GE(blob.size(), 44u);

    LilvHost::Instance restored(host, kRate, 64);
    ASSERT_TRUE(restored.RestoreBlob(blob));
    EXPECT_EQ(restored.SaveBlob(), blob);

    // The VST3 module's state for the same settings restores into LV2 identically.
    auto module = LoadModule();
    ASSERT_NE(module, nullptr);
    auto vst3 = MakeEffect(module, 64, Steinberg::Vst::kSample32);
    ASSERT_NE(vst3, nullptr);
    for (const Setting& s : settings)
        vst3->SetParam(s.vst3Id, vst3->PlainToNormalized(s.vst3Id, s.value));
    vst3->SetParam(kBypass, 1.0);
    std::vector<float> in32(64), out32(64);
    const float* ins[] = {in32.data()};
    float* outs[] = {out32.data()};
    ASSERT_EQ(vst3->Process32(ins, outs, 64), Steinberg::kResultOk);
    std::vector<std::uint8_t> vst3Blob;
    ASSERT_EQ(vst3->GetState(vst3host::Vst3StateSide::kComponent, vst3Blob), Steinberg::kResultOk);
    LilvHost::Instance fromVst3(host, kRate, 64);
    ASSERT_TRUE(fromVst3.RestoreBlob(vst3Blob));
    EXPECT_EQ(fromVst3.SaveBlob(), vst3Blob);
    // The same settings: the VST3 values went through the host's normalised form, the LV2 ones
    // are floats, so they agree to float precision.
    ZarvoLimiterLV2 fromLv2Blob, fromVst3Blob;
    ASSERT_TRUE(fromLv2Blob.LoadProjectState(blob.data(), static_cast<int>(blob.size())));
    ASSERT_TRUE(fromVst3Blob.LoadProjectState(vst3Blob.data(), static_cast<int>(vst3Blob.size())));
    for (int p = 0; p < ZarvoLimiterLV2::kGainReduction; ++p)
        EXPECT_NEAR(fromLv2Blob.Param(p)->Value(), fromVst3Blob.Param(p)->Value(), 1e-6) << p;
    EXPECT_TRUE(fromLv2Blob.Bypassed());
    EXPECT_TRUE(fromVst3Blob.Bypassed());

    // A blob too short for the chunk and the flag is refused and changes nothing.
    const std::vector<std::uint8_t> before = fromVst3.SaveBlob();
    EXPECT_FALSE(fromVst3.RestoreBlob(std::vector<std::uint8_t>(blob.begin(), blob.begin() + 20)));
    EXPECT_EQ(fromVst3.SaveBlob(), before);

    // Without the URID map (as lv2apply runs plug-ins) the plug-in runs but keeps no state.
    LilvHost::Instance mapless(host, kRate, 64, false);
    ASSERT_TRUE(mapless.Valid());
    mapless.Render(silence.data(), output.data(), 64, 64);
}

namespace
{
void SetPortValue(const char* symbol, void* data, const void* value, std::uint32_t size,
                  std::uint32_t type)
{
    auto& lv2 = *static_cast<LilvHost::Instance*>(data);
    (void)type;
    if (size == sizeof(float))
        lv2.Control(symbol) = *static_cast<const float*>(value);
}
} // namespace

TEST(LV2Presets, HostsListAndLoadTheCorePresets)
{
    LilvHost host;
    ASSERT_NE(host.Plugin(), nullptr);
    ZarvoLimiterLV2 core;
    LilvNode* presetClass = lilv_new_uri(host.World(), LV2_PRESETS__Preset);
    LilvNode* label = lilv_new_uri(host.World(), LILV_NS_RDFS "label");
    LilvNodes* presets = lilv_plugin_get_related(host.Plugin(), presetClass);
    EXPECT_EQ(static_cast<int>(lilv_nodes_size(presets)), core.PresetCount());
    int checked = 0;
    LILV_FOREACH(nodes, it, presets)
    {
        const LilvNode* preset = lilv_nodes_get(presets, it);
        lilv_world_load_resource(host.World(), preset);
        LilvNode* name = lilv_world_get(host.World(), preset, label, nullptr);
        ASSERT_NE(name, nullptr);
        int index = -1;
        for (int i = 0; i < core.PresetCount(); ++i)
        {
            if (std::string(core.PresetName(i)) == lilv_node_as_string(name))
                index = i;
        }
        SCOPED_TRACE(lilv_node_as_string(name));
        lilv_node_free(name);
        ASSERT_GE(index, 0);

        LilvState* state = lilv_state_new_from_world(host.World(), host.Map(), preset);
        ASSERT_NE(state, nullptr);
        LilvHost::Instance lv2(host, kRate, 64);
        lv2.Control("ceiling_mode") = 1.0f; // presets leave the ceiling alone
        lilv_state_restore(state, lv2.Raw(), &SetPortValue, &lv2, 0, nullptr);
        lilv_state_free(state);
        std::vector<float> silence(64), output(64);
        lv2.Render(silence.data(), output.data(), 64, 64);

        // The ports are floats: the preset's values to float precision, the rest untouched.
        ASSERT_TRUE(core.LoadPreset(index));
        ZarvoLimiterLV2 loaded;
        const std::vector<std::uint8_t> blob = lv2.SaveBlob();
        ASSERT_TRUE(loaded.LoadProjectState(blob.data(), static_cast<int>(blob.size())));
        for (int p = 0; p < core.StoredParamCount(); ++p)
            EXPECT_NEAR(loaded.Param(p)->Value(), core.Param(p)->Value(), 1e-6) << p;
        EXPECT_EQ(loaded.Param(ZarvoLimiterLV2::kCeilingMode)->Value(), 1.0);
        EXPECT_EQ(loaded.Param(ZarvoLimiterLV2::kCeiling)->Value(),
                  core.Param(ZarvoLimiterLV2::kCeiling)->Default());
        ++checked;
    }
    EXPECT_EQ(checked, core.PresetCount());
    lilv_nodes_free(presets);
    lilv_node_free(label);
    lilv_node_free(presetClass);
}
