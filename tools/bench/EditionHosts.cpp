// The LV2 edition through its descriptor and the CLAP edition through its plug-in struct, with
// the bench's settings: 44100 Hz, attack and release 10 ms, threshold −6 dB, softness 10^−2,
// makeup 0 dB, ceiling off. The LV2 instance gets the windowless editor its library has.
#define ZARVO_HEADLESS_EDITOR
#include "EditionHosts.h"

#include "claphost/ClapEventLists.h"
#include "claphost/ClapHost.h"
#include "claphost/ClapPlugin.h"
#include "lv2/module/ZarvoLimiterLV2.h"
#include "module/ClapLimiter.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
constexpr double kRate = 44100;
// Attack, Release, Threshold, Softness, Makeup Gain, Ceiling Mode, Ceiling.
constexpr float kSettings[] = {10, 10, -6, -2, 0, 0, -1};
constexpr int kSettingCount = static_cast<int>(sizeof kSettings / sizeof kSettings[0]);

// A host's output event list that takes every event and keeps none, as a host that reads the
// events after each block and reuses its queue; counts them.
struct DiscardingEvents
{
    clap_output_events_t list{this, &push};
    std::uint64_t pushed = 0;
    static bool push(const clap_output_events_t* self, const clap_event_header_t*)
    {
        ++static_cast<DiscardingEvents*>(self->ctx)->pushed;
        return true;
    }
};

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "zarvo-bench: %s\n", what.c_str());
    std::exit(1);
}
} // namespace

struct Lv2Side::Instance
{
    const LV2_Descriptor* descriptor = nullptr;
    LV2_Handle handle = nullptr;
    std::vector<float> controls; // one per parameter, then enabled, then latency
};

Lv2Side::Lv2Side(std::int32_t max_block) : instance(std::make_unique<Instance>())
{
    (void)max_block; // LV2 blocks without a stated maximum go through in pieces of 4096
    Instance& lv2 = *instance;
    lv2.descriptor = IPlugLV2Descriptor<ZarvoLimiterLV2>::Get(kZarvoLV2Uri);
    const LV2_Feature* const no_features[] = {nullptr};
    lv2.handle = lv2.descriptor->instantiate(lv2.descriptor, kRate, "", no_features);
    if (lv2.handle == nullptr)
        fail("the LV2 instance could not be made");
    const LV2PortLayout& ports = static_cast<IPlugLV2*>(lv2.handle)->Ports();
    lv2.controls.assign(ports.paramCount + 2, 0.0f);
    for (int i = 0; i < kSettingCount; ++i)
        lv2.controls[static_cast<std::size_t>(i)] = kSettings[i];
    lv2.controls[ports.paramCount] = 1.0f; // enabled
    for (std::uint32_t i = 0; i < ports.paramCount + 2; ++i)
        lv2.descriptor->connect_port(lv2.handle, LV2PortLayout::kFirstParam + i, &lv2.controls[i]);
    lv2.descriptor->activate(lv2.handle);
}

Lv2Side::~Lv2Side()
{
    instance->descriptor->cleanup(instance->handle);
}

void Lv2Side::process(const float* in, float* out, std::int32_t n)
{
    const LV2_Descriptor& d = *instance->descriptor;
    d.connect_port(instance->handle, LV2PortLayout::kAudioIn, const_cast<float*>(in));
    d.connect_port(instance->handle, LV2PortLayout::kAudioOut, out);
    d.run(instance->handle, static_cast<std::uint32_t>(n));
}

void Lv2Side::set_control(int param, float value)
{
    instance->controls[static_cast<std::size_t>(param)] = value;
}

struct ClapSide::Instance
{
    claphost::ClapHost host;
    ZarvoLimiterClap* effect = new ZarvoLimiterClap();
    std::unique_ptr<claphost::ClapPlugin> plugin;
    claphost::ClapInputEvents input;
    DiscardingEvents output;
    float* in_channels[1] = {};
    float* out_channels[1] = {};
    clap_audio_buffer_t in_buffer{};
    clap_audio_buffer_t out_buffer{};
    clap_process_t process{};
};

ClapSide::ClapSide(std::int32_t max_block) : instance(std::make_unique<Instance>())
{
    static const clap_plugin_descriptor_t descriptor = {
        CLAP_VERSION_INIT, "bench.effect", "Bench", "", "", "", "", "1", "", nullptr};
    Instance& clap = *instance;
    std::string error;
    clap.plugin = claphost::ClapPlugin::Adopt(clap.effect->ClapPlugin(clap.host.Raw(), &descriptor),
                                              clap.host, error);
    if (!clap.plugin || !clap.plugin->Activate(kRate, 1, static_cast<std::uint32_t>(max_block)))
        fail("the CLAP instance could not be made: " + error);
    clap.in_buffer.data32 = clap.in_channels;
    clap.in_buffer.channel_count = 1;
    clap.out_buffer.data32 = clap.out_channels;
    clap.out_buffer.channel_count = 1;
    clap.process.audio_inputs = &clap.in_buffer;
    clap.process.audio_outputs = &clap.out_buffer;
    clap.process.audio_inputs_count = 1;
    clap.process.audio_outputs_count = 1;
    clap.process.in_events = clap.input.Raw();
    clap.process.out_events = &clap.output.list;
    // The settings arrive as the first block's events, as a host sends a project's values.
    for (int i = 0; i < kSettingCount; ++i)
        clap.input.AddParamValue(0, static_cast<clap_id>(i), kSettings[i]);
    std::vector<float> silence(static_cast<std::size_t>(max_block));
    process(silence.data(), silence.data(), max_block);
    clap.input.Clear();
}

ClapSide::~ClapSide() = default;

void ClapSide::process(const float* in, float* out, std::int32_t n)
{
    Instance& clap = *instance;
    clap.in_channels[0] = const_cast<float*>(in);
    clap.out_channels[0] = out;
    clap.process.frames_count = static_cast<std::uint32_t>(n);
    clap.process.steady_time += n;
    clap.plugin->Raw()->process(clap.plugin->Raw(), &clap.process);
}
