// Softness and ceiling changes on the audio path: through the VST3 process call (host automation)
// and the editor's SetParamFromEditor, Softness against the same limiter whose gain table is
// rebuilt completely at every change.
#include "AllocationCounter.h"
#include "TestLimiter.h"
#include "vst3host/HostParameterChanges.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace Steinberg::Vst;

constexpr int kBlock = 32;

// The limiter as a host drives it: initialised, set up for 32-bit blocks of kBlock frames at
// 44100 Hz, active, with one ProcessData whose buses and parameter changes are made once.
class HostedLimiter : public TestLimiter
{
public:
    // rebuildEachChange: every Softness change rebuilds the whole table before the next sample.
    explicit HostedLimiter(bool rebuildEachChange) : rebuildAtOnce(rebuildEachChange)
    {
        initialize(nullptr);
        activateBus(kAudio, kInput, 0, true);
        activateBus(kAudio, kOutput, 0, true);
        ProcessSetup setup{kRealtime, kSample32, kBlock, 44100.0};
        setupProcessing(setup);
        setActive(true);
        inChannels[0] = in.data();
        outChannels[0] = out.data();
        inBus = AudioBusBuffers{1, 0, {inChannels}};
        outBus = AudioBusBuffers{1, 0, {outChannels}};
        data = ProcessData{kRealtime, kSample32, kBlock,  1,       1,       &inBus,
                           &outBus,   changes,   nullptr, nullptr, nullptr, nullptr};
    }
    ~HostedLimiter() override
    {
        setActive(false);
        terminate();
        changes->release();
    }

    void ParameterChanged(int paramIdx) override
    {
        TestLimiter::ParameterChanged(paramIdx);
        if (rebuildAtOnce && paramIdx == kSoftness)
            gain_limiter_filter.rebuild_gain_table();
    }

    // One block of `signal` from `start`, with an automation point of `param` (Softness unless
    // given) when normalized ≥ 0.
    const std::vector<float>& Block(const std::vector<float>& signal, std::size_t start,
                                    double normalized, int param = kSoftness)
    {
        changes->Clear();
        if (normalized >= 0)
            changes->AddChange(static_cast<ParamID>(param), 0, normalized);
        std::copy(signal.begin() + static_cast<std::ptrdiff_t>(start),
                  signal.begin() + static_cast<std::ptrdiff_t>(start + kBlock), in.begin());
        process(data);
        return out;
    }

    bool TableComplete() const { return gain_limiter_filter.gain_table_complete(); }

private:
    const bool rebuildAtOnce;
    std::vector<float> in = std::vector<float>(kBlock), out = std::vector<float>(kBlock);
    vst3host::HostParameterChanges* changes = new vst3host::HostParameterChanges(8, 4);
    float* inChannels[1] = {};
    float* outChannels[1] = {};
    AudioBusBuffers inBus{}, outBus{};
    ProcessData data{};
};

std::vector<float> LoudSignal(std::size_t n)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(1.8 * std::sin(0.05 * static_cast<double>(i)) *
                                  std::sin(0.0007 * static_cast<double>(i)));
    return x;
}

// Automation on some blocks and editor changes between others: every output sample equals the
// one a complete rebuild at each change gives, and no block allocates.
TEST(Softness, ChangesSoundAsCompleteRebuildsAndAllocateNothing)
{
    HostedLimiter deferred(false), rebuilt(true);
    const std::vector<float> signal = LoudSignal(kBlock * 600);
    deferred.Block(signal, 0, -1);
    rebuilt.Block(signal, 0, -1);
    const long before = allocation_count();
    int mismatches = 0;
    for (int b = 1; b < 600; ++b)
    {
        // Changes until block 350 (a run of them on every block in between), then none.
        double automated = -1;
        if (b < 350 && (b % 5 == 0 || (b > 200 && b < 240)))
            automated = (b % 17) / 16.0;
        if (b < 350 && b % 7 == 3)
        {
            const double knob = (b % 11) / 10.0;
            deferred.SetParamFromEditor(ZarvoLimiter::kSoftness, knob);
            rebuilt.SetParamFromEditor(ZarvoLimiter::kSoftness, knob);
        }
        const std::size_t start = static_cast<std::size_t>(b) * kBlock;
        if (deferred.Block(signal, start, automated) != rebuilt.Block(signal, start, automated))
            ++mismatches;
    }
    EXPECT_EQ(allocation_count() - before, 0);
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(deferred.TableComplete()) << "the last change was 250 blocks ago";
}

// The ceiling switched between its modes and its level moved while audio runs: nothing
// allocates on the audio thread (the stage's buffers and the bypass delay's room come with the
// set-up), and the output stays finite.
TEST(Ceiling, ModeAndLevelChangesAllocateNothing)
{
    HostedLimiter limiter(false);
    const std::vector<float> signal = LoudSignal(kBlock * 400);
    limiter.Block(signal, 0, -1);
    const long before = allocation_count();
    bool finite = true;
    for (int b = 1; b < 400; ++b)
    {
        const std::size_t start = static_cast<std::size_t>(b) * kBlock;
        const std::vector<float>* out = nullptr;
        if (b % 50 == 0)
            out = &limiter.Block(signal, start, (b / 50 % 3) / 2.0, ZarvoLimiter::kCeilingMode);
        else if (b % 7 == 0)
            out = &limiter.Block(signal, start, (b % 13) / 12.0, ZarvoLimiter::kCeiling);
        else
            out = &limiter.Block(signal, start, -1);
        for (float x : *out)
            finite = finite && std::isfinite(x);
    }
    EXPECT_EQ(allocation_count() - before, 0);
    EXPECT_TRUE(finite);
}
} // namespace
