// The editor's gain-reduction meter driven by the limiter's own process path: what lights it,
// how it falls back without audio, what leaves it at rest, and that publishing the reading
// changes no output sample.
#include "TestLimiter.h"
#include "editor/IGraphics.h"
#include "editor/IReductionMeterControl.h"
#include "editor/tests/PictureChecks.h"
#include "module/tests/ModuleFixture.h"
#include "vst3host/HostParameterChanges.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace Steinberg::Vst;

constexpr int kBlock = 32;
constexpr double kRate = 48000.0;
constexpr double kTick = 0.04; // the editor's timer at 25 redraws a second

// The limiter as a host drives it, 64-bit blocks of 32 frames at 48 kHz, with an editor window
// open (as far as the plug-in can tell) unless told otherwise.
class MeterHost : public TestLimiter
{
public:
    explicit MeterHost(bool editorOpen = true)
    {
        initialize(nullptr);
        activateBus(kAudio, kInput, 0, true);
        activateBus(kAudio, kOutput, 0, true);
        ProcessSetup setup{kRealtime, kSample64, kBlock, kRate};
        setupProcessing(setup);
        setActive(true);
        if (editorOpen)
            EditorOpened();
        IRectangle area;
        for (int pass = 0; pass < 2; ++pass)
            if (Graphics().CollectDirtyArea(area))
                Graphics().DrawArea(area);
    }
    ~MeterHost() override
    {
        setActive(false);
        terminate();
        changes->release();
    }

    IGraphics& Graphics() { return *dynamic_cast<IGraphics*>(Editor()); }
    IReductionMeterControl& Meter()
    {
        return *dynamic_cast<IReductionMeterControl*>(Graphics().GetControl(6));
    }

    void Set(int param, double plain)
    {
        Param(param)->SetValue(plain);
        ParameterChanged(param);
    }
    void SetBypass(bool on) { pendingChanges.push_back({kBypassId, on ? 1.0 : 0.0}); }

    // `seconds` of a 1 kHz sine at `dbfs` through process, appended to Output().
    void Play(double dbfs, double seconds)
    {
        const double amplitude = std::pow(10.0, dbfs / 20.0);
        const auto blocks = static_cast<int>(seconds * kRate / kBlock);
        for (int b = 0; b < blocks; ++b)
        {
            changes->Clear();
            for (const auto& change : pendingChanges)
                changes->AddChange(change.first, 0, change.second);
            pendingChanges.clear();
            for (int i = 0; i < kBlock; ++i)
                in[static_cast<std::size_t>(i)] =
                    amplitude * std::sin(2.0 * 3.14159265358979 * 1000.0 * (frame++) / kRate);
            double* inChannel = in.data();
            double* outChannel = out.data();
            AudioBusBuffers inBus{1, 0, {}}, outBus{1, 0, {}};
            inBus.channelBuffers64 = &inChannel;
            outBus.channelBuffers64 = &outChannel;
            ProcessData data{kRealtime, kSample64, kBlock,  1,       1,       &inBus,
                             &outBus,   changes,   nullptr, nullptr, nullptr, nullptr};
            process(data);
            output.insert(output.end(), out.begin(), out.end());
        }
    }
    // One editor timer tick, as the window runs it; the area it redraws (empty: none).
    IRectangle Tick()
    {
        now += kTick;
        Graphics().TimerTick(now);
        IRectangle area;
        if (Graphics().CollectDirtyArea(area))
            Graphics().DrawArea(area);
        return area;
    }

    const std::vector<double>& Output() const { return output; }

private:
    static constexpr ParamID kBypassId = 0x62706173; // 'bpas'
    vst3host::HostParameterChanges* changes = new vst3host::HostParameterChanges(8, 4);
    std::vector<std::pair<ParamID, double>> pendingChanges;
    std::vector<double> in = std::vector<double>(kBlock), out = std::vector<double>(kBlock);
    std::vector<double> output;
    long frame = 0;
    double now = 100.0;
};

} // namespace

TEST(Meter, LoudAudioLightsItWithinOneTickAndOnlyItsAreaRedraws)
{
    MeterHost host;
    host.Set(ZarvoLimiter::kThreshold, -12.0);
    host.Set(ZarvoLimiter::kAttack, 0.0);
    const std::vector<std::uint32_t> atRest = PixelsOf(*host.Graphics().Surface());
    host.Play(0.0, 0.2);
    EXPECT_EQ(host.Tick(), IReductionMeterScale::Area());
    EXPECT_NEAR(host.Meter().Level(), 12.0, 0.5);
    EXPECT_EQ(host.Meter().Peak(), host.Meter().Level());
    ExpectMeterLitAtTwelveDb(PixelsOf(*host.Graphics().Surface()), atRest);
}

TEST(Meter, WithoutFurtherAudioItFallsBackToRest)
{
    MeterHost host;
    host.Set(ZarvoLimiter::kThreshold, -12.0);
    host.Set(ZarvoLimiter::kAttack, 0.0);
    const std::vector<std::uint32_t> atRest = PixelsOf(*host.Graphics().Surface());
    host.Play(0.0, 0.2);
    host.Tick();
    const double lit = host.Meter().Level();
    // It falls by about 15 dB a second, the peak mark holds for a second and a half.
    for (int t = 0; t < 25; ++t) // one second
        host.Tick();
    EXPECT_EQ(host.Meter().Level(), 0.0);
    EXPECT_EQ(host.Meter().Peak(), lit);
    int ticks = 0;
    while (host.Meter().Peak() > 0.0 && ticks < 100)
    {
        host.Tick();
        ++ticks;
    }
    EXPECT_LT(ticks, 50); // back at rest within two more seconds
    EXPECT_EQ(host.Meter().Peak(), 0.0);
    EXPECT_EQ(PixelsOf(*host.Graphics().Surface()), atRest);
    // At rest an idle tick draws nothing.
    for (int t = 0; t < 10; ++t)
        EXPECT_EQ(host.Tick(), IRectangle());
}

TEST(Meter, StaysAtRestWhenNothingIsReduced)
{
    struct Case
    {
        const char* name;
        bool bypass;
        double threshold;
        double makeup;
        double level;
    };
    const Case cases[] = {
        {"bypassed, loud", true, -12.0, 0.0, 0.0},
        {"makeup gain, no limiting", false, 0.0, 20.0, -30.0},
        {"quiet below the threshold", false, -12.0, 0.0, -20.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MeterHost host;
        host.Set(ZarvoLimiter::kThreshold, c.threshold);
        host.Set(ZarvoLimiter::kMakeupGain, c.makeup);
        host.SetBypass(c.bypass);
        for (int t = 0; t < 10; ++t)
        {
            host.Play(c.level, kTick);
            EXPECT_EQ(host.Tick(), IRectangle());
        }
        EXPECT_EQ(host.Meter().Level(), 0.0);
        EXPECT_EQ(host.Meter().Peak(), 0.0);
    }
}

TEST(Meter, PublishingChangesNoOutputSample)
{
    MeterHost listening(true), closed(false);
    for (MeterHost* host : {&listening, &closed})
    {
        host->Set(ZarvoLimiter::kThreshold, -12.0);
        host->Set(ZarvoLimiter::kAttack, 3.0);
        host->Play(0.0, 0.3);
        host->Set(ZarvoLimiter::kMakeupGain, 6.0);
        host->Play(-20.0, 0.2);
        host->Play(3.0, 0.2);
    }
    ASSERT_EQ(listening.Output().size(), closed.Output().size());
    EXPECT_EQ(std::memcmp(listening.Output().data(), closed.Output().data(),
                          listening.Output().size() * sizeof(double)),
              0);
    // The listening one did publish, the other not.
    EXPECT_GT(listening.ReductionMeter()->Take(), 0.5f); // a gain below one half: over 6 dB
    EXPECT_EQ(closed.ReductionMeter()->Take(), 0.0f);
}
