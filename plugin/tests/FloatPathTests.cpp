// The limiter's own 32-bit path (the chain reading and writing the host's float buffers) against
// the base's route through the double scratch buffers, driven through the VST3 process call with
// the same signal, automation, bypass and sample-size changes: every output sample has the same
// bits.
#include "TestLimiter.h"
#include "vst3host/HostParameterChanges.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
using namespace Steinberg::Vst;

constexpr int kMaxBlock = 64;

// The limiter as a host drives it, one channel each way, blocks of any length.
class FloatHost : public TestLimiter
{
public:
    // throughScratch: decline the float path, so every 32-bit block takes the base's route.
    FloatHost(bool throughScratch, bool inPlace) : scratchRoute(throughScratch), sameBuffer(inPlace)
    {
        initialize(nullptr);
        activateBus(kAudio, kInput, 0, true);
        activateBus(kAudio, kOutput, 0, true);
        Setup(kSample32);
    }
    ~FloatHost() override
    {
        setActive(false);
        terminate();
        changes->release();
    }

    bool ProcessBlockFloat(float** inputs, float** outputs, int nFrames) override
    {
        if (scratchRoute)
            return false;
        ++floatBlocks;
        return TestLimiter::ProcessBlockFloat(inputs, outputs, nFrames);
    }
    int floatBlocks = 0;

    // A new set-up, as a host switching the sample size does (it clears every history).
    void Setup(int32 sampleSize)
    {
        setActive(false);
        ProcessSetup setup{kRealtime, sampleSize, kMaxBlock, 48000.0};
        setupProcessing(setup);
        setActive(true);
        size = sampleSize;
    }

    // One block of n frames of `signal` from `start`, with the given (id, normalized) changes
    // at offset 0; returns the output's bytes.
    std::vector<unsigned char> Block(const std::vector<float>& signal, std::size_t start, int n,
                                     const std::vector<std::pair<ParamID, double>>& automation)
    {
        changes->Clear();
        for (const auto& change : automation)
            changes->AddChange(change.first, 0, change.second);
        in32.assign(signal.begin() + static_cast<std::ptrdiff_t>(start),
                    signal.begin() + static_cast<std::ptrdiff_t>(start) + n);
        in64.assign(in32.begin(), in32.end());
        out32.assign(static_cast<std::size_t>(n), -7.0f);
        out64.assign(static_cast<std::size_t>(n), -7.0);
        float* in32Channel = in32.data();
        float* out32Channel = sameBuffer ? in32.data() : out32.data();
        double* in64Channel = in64.data();
        double* out64Channel = sameBuffer ? in64.data() : out64.data();
        AudioBusBuffers inBus{1, 0, {}}, outBus{1, 0, {}};
        if (size == kSample32)
        {
            inBus.channelBuffers32 = &in32Channel;
            outBus.channelBuffers32 = &out32Channel;
        }
        else
        {
            inBus.channelBuffers64 = &in64Channel;
            outBus.channelBuffers64 = &out64Channel;
        }
        ProcessData data{kRealtime, size,    n,       1,       1,       &inBus,
                         &outBus,   changes, nullptr, nullptr, nullptr, nullptr};
        process(data);
        const unsigned char* bytes = size == kSample32
                                         ? reinterpret_cast<const unsigned char*>(out32Channel)
                                         : reinterpret_cast<const unsigned char*>(out64Channel);
        const std::size_t length =
            static_cast<std::size_t>(n) * (size == kSample32 ? sizeof(float) : sizeof(double));
        return std::vector<unsigned char>(bytes, bytes + length);
    }

private:
    const bool scratchRoute;
    const bool sameBuffer;
    int32 size = kSample32;
    std::vector<float> in32, out32;
    std::vector<double> in64, out64;
    vst3host::HostParameterChanges* changes = new vst3host::HostParameterChanges(8, 4);
};

// Loud enough to limit hard, with quiet stretches and values that don't round trip through float
// after the gain (most of them).
std::vector<float> Signal(std::size_t n)
{
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i)
        x[i] = static_cast<float>(2.3 * std::sin(0.031 * static_cast<double>(i)) *
                                  std::sin(0.0011 * static_cast<double>(i)));
    return x;
}

TEST(FloatPath, SameBitsAsTheScratchRoute)
{
    for (const bool inPlace : {false, true})
    {
        SCOPED_TRACE(inPlace ? "in place" : "separate buffers");
        FloatHost direct(false, inPlace), scratch(true, inPlace);
        const std::vector<float> signal = Signal(40000);
        // Lengths of one frame to beyond the maximum block (which the binding splits).
        const int lengths[] = {32, 1, 7, 64, 32, 100, 33, 32, 5, 64};
        std::size_t start = 0;
        int mismatches = 0;
        for (int b = 0; start + 200 < signal.size(); ++b)
        {
            std::vector<std::pair<ParamID, double>> automation;
            if (b % 9 == 4)
                automation.push_back({ZarvoLimiter::kThreshold, (b % 13) / 12.0});
            if (b % 11 == 6)
                automation.push_back({ZarvoLimiter::kSoftness, (b % 7) / 6.0});
            if (b % 17 == 2)
                automation.push_back({ZarvoLimiter::kMakeupGain, (b % 5) / 8.0});
            if (b % 23 == 10)
                automation.push_back({ZarvoLimiter::kAttack, (b % 3) / 20.0});
            // Bypassed for a few blocks now and then, which the float path leaves to the base.
            if (b % 60 == 20 || b % 60 == 24)
                automation.push_back({kBypassParamId, b % 60 == 20 ? 1.0 : 0.0});
            // The host switches to 64-bit blocks for a while and back.
            if (b == 300 || b == 420)
            {
                direct.Setup(b == 300 ? kSample64 : kSample32);
                scratch.Setup(b == 300 ? kSample64 : kSample32);
            }
            const int n = lengths[b % 10];
            if (direct.Block(signal, start, n, automation) !=
                scratch.Block(signal, start, n, automation))
                ++mismatches;
            start += static_cast<std::size_t>(n);
        }
        EXPECT_EQ(mismatches, 0);
        EXPECT_GT(direct.floatBlocks, 300) << "most 32-bit blocks take the float path";
    }
}
} // namespace
