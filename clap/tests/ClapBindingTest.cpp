// The binding inside the test program, where its editor and a small effect of our own can be
// reached: the editor's drags as gestures and values for the host, the latency's way to the
// host through a restart, and the host's thread-check catching calls on the wrong thread.
#include "clap/IPlugCLAP.h"
#include "clap/tests/ClapFixture.h"
#include "editor/IGraphics.h"
#include "module/ClapLimiter.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using claphost::ClapHost;
using claphost::ClapPlugin;

namespace
{
const clap_plugin_descriptor_t kTestDescriptor = {
    CLAP_VERSION_INIT, "test.effect", "Test", "", "", "", "", "1", "", nullptr};

// The limiter made here, with its host; the editor is the platform's, driven without a window.
struct InProcess
{
    ClapHost host;
    ZarvoLimiterClap* limiter = new ZarvoLimiterClap();
    std::unique_ptr<ClapPlugin> plugin;

    InProcess()
    {
        std::string error;
        plugin = ClapPlugin::Adopt(limiter->ClapPlugin(host.Raw(), &kTestDescriptor), host, error);
        EXPECT_TRUE(plugin) << error;
    }
    IGraphics& Editor() { return *static_cast<IGraphics*>(limiter->Editor()); }
    // Presses the Attack knob (which sends its unchanged value), drags it up by 30 pixels in three
    // moves and lets go.
    void DragAttack(bool release = true)
    {
        IMouseModifiers left;
        left.left = true;
        Editor().MouseDown(46, 50, left);
        for (int y : {40, 30, 20})
            Editor().MouseDrag(46, y, left);
        if (release)
            Editor().MouseUp(46, 20, left);
    }
};

// The kinds of the events the plug-in pushed, for parameter id only (values as 'V', begin 'B',
// end 'E'), in order.
std::string GestureSequence(const claphost::ClapOutputEvents& events, clap_id id)
{
    std::string kinds;
    for (std::size_t i = 0; i < events.Count(); ++i)
    {
        const clap_event_header_t& e = events.At(i);
        if (e.type == CLAP_EVENT_PARAM_VALUE &&
            reinterpret_cast<const clap_event_param_value_t&>(e).param_id == id)
            kinds += 'V';
        else if ((e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ||
                  e.type == CLAP_EVENT_PARAM_GESTURE_END) &&
                 reinterpret_cast<const clap_event_param_gesture_t&>(e).param_id == id)
            kinds += e.type == CLAP_EVENT_PARAM_GESTURE_BEGIN ? 'B' : 'E';
    }
    return kinds;
}

// An effect whose one parameter is its latency in samples.
class LatencyEffect : public IPlugCLAP
{
public:
    LatencyEffect() : IPlugCLAP(1, "1-1", 0, "Latency", "", "Vostrel", 0x10000, 1, 2, 4)
    {
        Param(0)->DefineInteger("Latency", 0, 0, 64);
    }
    void ParameterChanged(int paramIdx) override
    {
        if (paramIdx == 0)
            ChangeLatency(static_cast<int>(Param(0)->Value()));
    }
};
} // namespace

TEST(ClapEditorEdits, DragWhileProcessingGoesOutWithTheNextBlock)
{
    InProcess p;
    ASSERT_TRUE(p.plugin && p.plugin->Activate(44100.0, 1, 64));
    p.DragAttack();
    EXPECT_EQ(p.host.flushRequests.load(), 0); // the next block takes them
    const double attack = p.plugin->Value(kAttackId);
    EXPECT_GT(attack, 10.0);

    std::vector<float> in(64, 0.25f), out(64);
    ASSERT_EQ(p.plugin->Process32(in.data(), out.data(), 64), CLAP_PROCESS_CONTINUE);
    const claphost::ClapOutputEvents& events = p.plugin->Output();
    EXPECT_EQ(GestureSequence(events, kAttackId), "BVVVVE");
    EXPECT_TRUE(events.InTimeOrder());
    const auto values = events.ValuesOf(kAttackId);
    ASSERT_FALSE(values.empty());
    EXPECT_EQ(values.back().value, attack);
    EXPECT_EQ(values.back().header.time, 0u);
    EXPECT_EQ(values.back().note_id, -1);
    EXPECT_LT(values.front().value, values.back().value);

    p.plugin->Process32(in.data(), out.data(), 64);
    EXPECT_EQ(GestureSequence(p.plugin->Output(), kAttackId), "");
    EXPECT_EQ(p.host.Misbehaviours(), 0);
}

TEST(ClapEditorEdits, DragWhileIdleAsksForAFlushAndClosingEndsIt)
{
    InProcess p;
    ASSERT_TRUE(p.plugin);
    const auto* gui = p.plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
    const char* api = nullptr;
    bool floating = false;
    ASSERT_TRUE(gui->get_preferred_api(p.plugin->Raw(), &api, &floating));
    ASSERT_TRUE(gui->create(p.plugin->Raw(), api, false));
    p.DragAttack(false);
    EXPECT_GT(p.host.flushRequests.load(), 0);
    // The host closes the editor while the knob is held: the gesture ends all the same.
    gui->destroy(p.plugin->Raw());
    p.plugin->Flush();
    EXPECT_EQ(GestureSequence(p.plugin->Output(), kAttackId), "BVVVVE");
    p.Editor().MouseUp(46, 20, IMouseModifiers{});
    p.plugin->Flush();
    EXPECT_EQ(p.plugin->Output().Count(), 0u); // no end without a begin
}

TEST(ClapEditorEdits, EditsDuringProcessingArriveWholeAndInOrder)
{
    // The editor edits on the main thread while another thread processes: every gesture reaches
    // the host once, begin, value, end, in the order made, with the last value as the value.
    InProcess p;
    ASSERT_TRUE(p.plugin && p.plugin->Activate(44100.0, 1, 32));
    constexpr int kEdits = 300;
    std::atomic<bool> editing{true};
    std::string seen;
    double lastValue = -1.0;
    std::thread audio(
        [&]
        {
            std::vector<float> in(32, 0.1f), out(32);
            bool more = true;
            while (more)
            {
                more = editing.load();
                p.plugin->Process32(in.data(), out.data(), 32);
                seen += GestureSequence(p.plugin->Output(), kReleaseId);
                const auto values = p.plugin->Output().ValuesOf(kReleaseId);
                if (!values.empty())
                    lastValue = values.back().value;
            }
        });
    for (int i = 0; i < kEdits; ++i)
    {
        p.limiter->NotifyHostEditBegin(kReleaseId);
        p.limiter->SetParamFromEditor(kReleaseId, (i % 100) / 100.0);
        p.limiter->NotifyHostEditEnd(kReleaseId);
    }
    editing.store(false);
    audio.join();
    std::string expected;
    for (int i = 0; i < kEdits; ++i)
        expected += "BVE";
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(lastValue, p.plugin->Value(kReleaseId));
}

TEST(ClapLatency, ChangeAsksForARestartAndActivateReportsIt)
{
    ClapHost host;
    auto* effect = new LatencyEffect();
    std::string error;
    auto plugin = ClapPlugin::Adopt(effect->ClapPlugin(host.Raw(), &kTestDescriptor), host, error);
    ASSERT_TRUE(plugin) << error;
    const auto* latency = plugin->Ext<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    ASSERT_TRUE(plugin->Activate(48000.0, 1, 32));
    EXPECT_EQ(latency->get(plugin->Raw()), 0u);

    // Changed on the audio thread: a main-thread callback, which asks for the restart.
    std::vector<float> in(32, 0.5f), out(32);
    plugin->Input().AddParamValue(5, 0, 16.0);
    plugin->Process32(in.data(), out.data(), 32);
    EXPECT_EQ(host.callbackRequests.load(), 1);
    EXPECT_EQ(host.restartRequests, 0);
    host.RunLoopOnce();
    EXPECT_EQ(host.restartRequests, 1);
    host.RunLoopOnce();
    EXPECT_EQ(host.restartRequests, 1);

    // The restart: the new latency is reported from inside activate.
    plugin->Deactivate();
    EXPECT_EQ(host.latencyChanged, 0);
    ASSERT_TRUE(plugin->Activate(48000.0, 1, 32));
    EXPECT_EQ(host.latencyChanged, 1);
    EXPECT_EQ(latency->get(plugin->Raw()), 16u);

    // Changed while inactive: no restart, the next activate reports it.
    plugin->Deactivate();
    plugin->Input().AddParamValue(0, 0, 8.0);
    plugin->Flush();
    host.RunLoopOnce();
    EXPECT_EQ(host.restartRequests, 1);
    ASSERT_TRUE(plugin->Activate(48000.0, 1, 32));
    EXPECT_EQ(host.latencyChanged, 2);
    EXPECT_EQ(latency->get(plugin->Raw()), 8u);
    EXPECT_EQ(host.Misbehaviours(), 0);
}

TEST(ClapThreads, ThreadCheckCatchesCallsOnTheWrongThread)
{
#ifdef NDEBUG
    GTEST_SKIP() << "the plug-in consults the host's thread-check in debug builds only";
#else
    auto plugin = MakeClapEffect(LoadClapModule(), 64);
    ASSERT_TRUE(plugin);
    EXPECT_GT(plugin->Host().threadChecks.load(), 0);
    EXPECT_EQ(plugin->Host().Misbehaviours(), 0);
    const clap_plugin_t* p = plugin->Raw();

    // A main-thread function from another thread.
    std::thread(
        [&]
        {
            clap_param_info_t info;
            plugin->Params()->get_info(p, 0, &info);
        })
        .join();
    ASSERT_EQ(plugin->Host().Misbehaviours(), 1);
    EXPECT_NE(plugin->Host().Logs().back().message.find("params get_info"), std::string::npos);

    // process from a thread that is not the host's audio thread.
    std::vector<float> in(64), out(64);
    float* inChannels[] = {in.data()};
    float* outChannels[] = {out.data()};
    clap_audio_buffer_t inBuffer{inChannels, nullptr, 1, 0, 0};
    clap_audio_buffer_t outBuffer{outChannels, nullptr, 1, 0, 0};
    clap_process_t block{};
    block.frames_count = 64;
    block.audio_inputs = &inBuffer;
    block.audio_outputs = &outBuffer;
    block.audio_inputs_count = 1;
    block.audio_outputs_count = 1;
    p->process(p, &block);
    ASSERT_EQ(plugin->Host().Misbehaviours(), 2);
    EXPECT_NE(plugin->Host().Logs().back().message.find("process"), std::string::npos);
#endif
}
