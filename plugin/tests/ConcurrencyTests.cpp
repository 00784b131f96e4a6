#include "TestLimiter.h"
#include "editor/IGraphics.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IReductionMeterControl.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Counts the blocks whose filter settings changed while they were processed.
class InstrumentedLimiter : public TestLimiter
{
public:
    void ProcessBlock(double** inputs, double** outputs, int nFrames) override
    {
        const Settings before = Current();
        TestLimiter::ProcessBlock(inputs, outputs, nFrames);
        if (!(Current() == before))
            changedDuringBlock.fetch_add(1);
    }
    std::atomic<int> changedDuringBlock{0};
};

constexpr int kBlock = 64;

// One block of n frames of `in` into `out` through the base's dispatch, as process binds it.
// [the plug-in lock held]
void RunBoundBlock(TestLimiter& limiter, std::vector<double>& in, std::vector<double>& out, int n)
{
    double* inputs[] = {in.data()};
    double* outputs[] = {out.data()};
    limiter.ConnectInputChannels(0, 1, true);
    limiter.ConnectOutputChannels(0, 1, true);
    limiter.BindInputBuffers(0, 1, inputs);
    limiter.BindOutputBuffers(0, 1, outputs);
    limiter.RunBlock(n);
}

// One host process call as the binding makes it: under the lock, the automation and preset
// changes that came with the block, then the buffers and the run.
void HostProcess(InstrumentedLimiter& limiter, int block, std::vector<double>& in,
                 std::vector<double>& out, std::vector<float>& inFloat,
                 std::vector<float>& outFloat)
{
    IPlugLockGuard guard(limiter.PluginLock());
    if (block % 7 == 0)
    {
        const int param = block % ZarvoLimiter::kNumParams;
        limiter.Param(param)->SetFromNormalized((block % 11) / 10.0);
        limiter.ParameterChanged(param);
    }
    if (block % 53 == 0)
        limiter.LoadPreset(block % 2);
    limiter.ConnectInputChannels(0, 1, true);
    limiter.ConnectOutputChannels(0, 1, true);
    if (block % 2 == 0)
    {
        double* inputs[] = {in.data()};
        double* outputs[] = {out.data()};
        limiter.BindInputBuffers(0, 1, inputs);
        limiter.BindOutputBuffers(0, 1, outputs);
        limiter.RunBlock(kBlock);
    }
    else
    {
        float* inputs[] = {inFloat.data()};
        float* outputs[] = {outFloat.data()};
        limiter.BindInputBuffersFloat(0, 1, inputs, kBlock);
        limiter.BindOutputBuffersFloat(0, 1, outputs);
        limiter.RunBlockFloat(kBlock);
    }
}
} // namespace

TEST(Concurrency, BlocksSeeConsistentSettings)
{
    InstrumentedLimiter limiter;
    limiter.SetMaxBlockSize(kBlock);
    limiter.ResetProcessing();

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<int> nonFinite{0};
    std::thread audio(
        [&]
        {
            std::vector<double> in(kBlock), out(kBlock);
            std::vector<float> inFloat(kBlock), outFloat(kBlock);
            for (int b = 0; !done.load() || b < 200; ++b)
            {
                for (int i = 0; i < kBlock; ++i)
                {
                    in[static_cast<std::size_t>(i)] = 1.5 * std::sin((b * kBlock + i) * 0.05);
                    inFloat[static_cast<std::size_t>(i)] =
                        static_cast<float>(in[static_cast<std::size_t>(i)]);
                }
                HostProcess(limiter, b, in, out, inFloat, outFloat);
                for (int i = 0; i < kBlock; ++i)
                {
                    if (!std::isfinite(out[static_cast<std::size_t>(i)]) ||
                        !std::isfinite(outFloat[static_cast<std::size_t>(i)]))
                        nonFinite.fetch_add(1);
                }
                blocks.fetch_add(1);
            }
        });

    // The main and user-interface threads meanwhile: presets, state save and load, the host's
    // setParamNormalized (no lock), editor drags, the display reading values (no lock), and the
    // effect's hooks called directly (they take the lock themselves).
    IStateChunk loud;
    for (double v : {1.0, 50.0, -24.0, -3.0, 18.0})
        loud.PutDouble(v);
    for (int i = 0; i < 240; ++i)
    {
        const int param = i % ZarvoLimiter::kNumParams;
        const double x = (i % 13) / 12.0;
        switch (i % 8)
        {
        case 0:
            limiter.LoadPreset((i / 8) % 2);
            break;
        case 1:
        {
            IStateChunk chunk;
            EXPECT_TRUE(limiter.SerializeParams(chunk));
            EXPECT_EQ(limiter.UnserializeParams(chunk, 0), 40);
            break;
        }
        case 2:
            limiter.Param(param)->SetFromNormalized(x);
            break;
        case 3:
            limiter.SetParamFromEditor(param, x);
            break;
        case 4:
        {
            char text[32];
            limiter.Param(param)->FormatValue(text);
            EXPECT_GE(limiter.Param(param)->NormalizedValue(), 0.0);
            break;
        }
        case 5:
        {
            IPlugLockGuard guard(limiter.PluginLock()); // the binding's state load
            EXPECT_EQ(limiter.ReadState(loud, 0), 40);
            limiter.RefreshParamControls();
            break;
        }
        case 6:
            limiter.ParameterChanged(param);
            break;
        case 7:
            limiter.ResetProcessing();
            break;
        }
    }
    done.store(true);
    audio.join();

    EXPECT_GE(blocks.load(), 200);
    EXPECT_EQ(limiter.changedDuringBlock.load(), 0);
    EXPECT_EQ(nonFinite.load(), 0);

    // Everything settles on the last state load.
    EXPECT_EQ(limiter.UnserializeParams(loud, 0), 40);
    EXPECT_EQ(limiter.Current().volume, std::pow(10.0, 18.0 / 20.0));
}

TEST(Concurrency, EditorDrawsWhileProcessSetsKnobValues)
{
    // The audio thread applies host automation of all five parameters as process does (under
    // the lock: the value, the editor's controls, the effect's hook, then the block) while the
    // user-interface thread runs the window timer's draw passes, which take no lock.
    TestLimiter limiter;
    limiter.SetMaxBlockSize(kBlock);
    limiter.ResetProcessing();
    auto* editor = dynamic_cast<IGraphics*>(limiter.Editor());
    ASSERT_NE(editor, nullptr);

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<double> in(kBlock, 0.25), out(kBlock);
            for (int b = 0; !done.load(); ++b)
            {
                IPlugLockGuard guard(limiter.PluginLock());
                for (int param = 0; param < ZarvoLimiter::kNumParams; ++param)
                {
                    const double x = ((b + 3 * param) % 17) / 16.0;
                    limiter.Param(param)->SetFromNormalized(x);
                    editor->SetControlsFromParam(param, x, true);
                    limiter.ParameterChanged(param);
                }
                RunBoundBlock(limiter, in, out, kBlock);
            }
        });

    int passes = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end)
    {
        IRectangle area;
        if (editor->CollectDirtyArea(area))
        {
            EXPECT_TRUE(editor->DrawArea(area));
            ++passes;
        }
    }
    done.store(true);
    audio.join();
    EXPECT_GT(passes, 0);

    // The last values reach the screen: two more passes leave every knob clean and showing its
    // parameter.
    for (int pass = 0; pass < 2; ++pass)
    {
        IRectangle area;
        if (editor->CollectDirtyArea(area))
            editor->DrawArea(area);
    }
    IRectangle area;
    EXPECT_FALSE(editor->CollectDirtyArea(area));
    for (int i = 1; i < editor->ControlCount(); ++i)
    {
        IControl* knob = editor->GetControl(i);
        if (knob->ParamIdx() < 0)
            continue; // the meter
        EXPECT_DOUBLE_EQ(knob->Value(), limiter.Param(knob->ParamIdx())->NormalizedValue());
    }
}

TEST(Concurrency, EditorRebuildsItsControlsWhileProcessSetsKnobValues)
{
    // A resizable editor rebuilds its controls on the user-interface thread (Resize, then new
    // controls) while the audio thread walks the control list with the host's automation.
    TestLimiter limiter;
    auto* editor = dynamic_cast<IGraphics*>(limiter.Editor());
    ASSERT_NE(editor, nullptr);
    const IBitmapStrip knob = editor->LoadBitmapStrip(102, "resources/img/KNB02uni43.png", 43);

    std::atomic<bool> done{false};
    std::atomic<int> updates{0};
    std::thread audio(
        [&]
        {
            for (int b = 0; !done.load(); ++b)
            {
                IPlugLockGuard guard(limiter.PluginLock());
                for (int param = 0; param < ZarvoLimiter::kNumParams; ++param)
                    editor->SetControlsFromParam(param, ((b + param) % 9) / 8.0, true);
                updates.fetch_add(1);
            }
        });
    for (int rebuild = 0; rebuild < 300 || updates.load() < 100; ++rebuild)
    {
        editor->Resize(369 + rebuild % 2, 100); // a new size: the same one changes nothing
        for (int param = 0; param < ZarvoLimiter::kNumParams; ++param)
            editor->AddControl(
                std::make_unique<IKnobMultiControl>(&limiter, 25 + 69 * param, 26, param, knob));
    }
    done.store(true);
    audio.join();
    EXPECT_EQ(editor->ControlCount(), ZarvoLimiter::kNumParams);
}

// The editor turns Softness without pause (SetParamFromEditor on its own thread) while the audio
// thread processes 32-frame blocks: each block runs with one Softness throughout, blocks see the
// knob move, and the last value lands: the table then equals a complete rebuild for it.
TEST(Concurrency, EditorTurnsSoftnessWhileBlocksRun)
{
    constexpr int kSmallBlock = 32;
    InstrumentedLimiter limiter;
    limiter.SetMaxBlockSize(kSmallBlock);
    limiter.ResetProcessing();

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    std::atomic<int> nonFinite{0};
    std::atomic<int> softnessSeen{0};
    std::thread audio(
        [&]
        {
            std::vector<double> in(kSmallBlock), out(kSmallBlock);
            double lastSoftness = 0;
            for (int b = 0; !done.load() || b < 300; ++b)
            {
                for (int i = 0; i < kSmallBlock; ++i)
                    in[static_cast<std::size_t>(i)] = 1.5 * std::sin((b * kSmallBlock + i) * 0.05);
                {
                    IPlugLockGuard guard(limiter.PluginLock());
                    RunBoundBlock(limiter, in, out, kSmallBlock);
                    const double softness = limiter.Current().softnessFactor;
                    if (softness != lastSoftness)
                        softnessSeen.fetch_add(1);
                    lastSoftness = softness;
                }
                for (double sample : out)
                {
                    if (!std::isfinite(sample))
                        nonFinite.fetch_add(1);
                }
                blocks.fetch_add(1);
            }
        });

    // Until the blocks have seen the knob move a few times (the lock is not fair: the editor
    // may take it many times in a row), within a bound.
    for (int step = 0; step < 2000 || (softnessSeen.load() < 20 && step < 1000000); ++step)
    {
        const int phase = step % 40;
        limiter.SetParamFromEditor(ZarvoLimiter::kSoftness,
                                   (phase < 20 ? phase : 40 - phase) / 20.0);
        // Past the first steps, room for the audio thread: on a loaded machine with few cores
        // the editor thread could otherwise win the lock for the whole bound.
        if (step >= 2000)
            std::this_thread::yield();
    }
    done.store(true);
    audio.join();

    EXPECT_EQ(limiter.changedDuringBlock.load(), 0);
    EXPECT_EQ(nonFinite.load(), 0);
    EXPECT_GE(softnessSeen.load(), 20);
    const double expected = std::pow(10.0, limiter.Param(ZarvoLimiter::kSoftness)->Value());
    EXPECT_EQ(limiter.Current().softnessFactor, expected);
    Zarvo::GainLimiterFilter<double> rebuilt(1);
    rebuilt.set_softness_factor(expected);
    EXPECT_EQ(limiter.GainTable(), rebuilt.gain_table());
}

TEST(Concurrency, MeterReadingsCrossFromLoudBlocksToTheEditorsTicks)
{
    // The audio thread runs loud 32-frame blocks, publishing each block's reduction, while the
    // user-interface thread ticks the editor's timer and draws what the meter shows.
    constexpr int kMeterBlock = 32;
    TestLimiter limiter;
    limiter.SetMaxBlockSize(kMeterBlock);
    limiter.ResetProcessing();
    limiter.Param(ZarvoLimiter::kThreshold)->SetValue(-12.0);
    limiter.ParameterChanged(ZarvoLimiter::kThreshold);
    limiter.EditorOpened();
    auto* editor = dynamic_cast<IGraphics*>(limiter.Editor());
    ASSERT_NE(editor, nullptr);
    auto* meter = dynamic_cast<IReductionMeterControl*>(editor->GetControl(6));
    ASSERT_NE(meter, nullptr);

    std::atomic<bool> done{false};
    std::thread audio(
        [&]
        {
            std::vector<double> in(kMeterBlock), out(kMeterBlock);
            for (long b = 0; !done.load(); ++b)
            {
                for (int i = 0; i < kMeterBlock; ++i)
                    in[static_cast<std::size_t>(i)] = std::sin(0.13 * (b * kMeterBlock + i));
                IPlugLockGuard guard(limiter.PluginLock());
                RunBoundBlock(limiter, in, out, kMeterBlock);
            }
        });

    double highest = 0.0;
    double now = 0.0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end)
    {
        now += 0.04;
        editor->TimerTick(now);
        IRectangle area;
        if (editor->CollectDirtyArea(area))
        {
            EXPECT_TRUE(editor->DrawArea(area));
        }
        highest = std::max(highest, meter->Level());
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    done.store(true);
    audio.join();
    EXPECT_GT(highest, 6.0);
}
