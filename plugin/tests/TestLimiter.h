#pragma once
#include "plugin/ZarvoLimiter.h"

#include <algorithm>
#include <vector>

// The limiter with the host services stubbed out and its filter settings readable.
class TestLimiter : public ZarvoLimiter
{
public:
    void NotifyHostEditBegin(int) override {}
    void NotifyHostParamValue(int, double) override {}
    void NotifyHostEditEnd(int) override {}
    void EditorSizeChanged(int, int) override {}
    bool SendMidiMessage(const IMidiMessage&) override { return false; }

    // Every setting the parameters and the sample rate drive.
    struct Settings
    {
        double releaseFactor;
        double attackFactor;
        double thresholdReciprocal;
        double softnessFactor;
        double volume;
        double memoryFactor;
        int rate;
        bool operator==(const Settings& o) const
        {
            return releaseFactor == o.releaseFactor && attackFactor == o.attackFactor &&
                   thresholdReciprocal == o.thresholdReciprocal &&
                   softnessFactor == o.softnessFactor && volume == o.volume &&
                   memoryFactor == o.memoryFactor && rate == o.rate;
        }
    };
    Settings Current() const
    {
        return {attack_release_filter.release_factor(),
                attack_release_filter.attack_factor(),
                gain_limiter_filter.threshold_reciprocal(),
                gain_limiter_filter.softness_factor(),
                volume_filter.volume(),
                power_filter.memory_factor(),
                out_filter.output_rate()};
    }

    // The gain table, completed first if a Softness change left it partly stale.
    const std::vector<double>& GainTable() const { return gain_limiter_filter.gain_table(); }

    // Sets every parameter to a plain value and applies it, as a state load does.
    void Apply(const std::vector<double>& values)
    {
        for (int i = 0; i < static_cast<int>(values.size()); ++i)
        {
            Param(i)->SetValue(values[static_cast<std::size_t>(i)]);
            ParameterChanged(i);
        }
    }

    // Processes a signal in blocks of the given lengths (cycled), under the lock as the binding
    // does. in and out may be the same vector.
    void Run(const std::vector<double>& in, std::vector<double>& out,
             const std::vector<int>& blocks = {4096})
    {
        out.resize(in.size());
        IPlugLockGuard guard(PluginLock());
        std::size_t pos = 0;
        for (std::size_t b = 0; pos < in.size(); ++b)
        {
            const std::size_t n =
                std::min(static_cast<std::size_t>(blocks[b % blocks.size()]), in.size() - pos);
            double* input = const_cast<double*>(in.data()) + pos;
            double* output = out.data() + pos;
            ProcessBlock(&input, &output, static_cast<int>(n));
            pos += n;
        }
    }
};
