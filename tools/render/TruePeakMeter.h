#pragma once
#include <cstdint>
#include <vector>

// The true peak of one channel: the largest magnitude of the signal oversampled 4× by a
// windowed-sinc interpolator (16 taps a phase, within 0.01 dB up to 0.35 of the rate). The
// original samples are the phase-0 points, so the reading is never below the sample peak; the
// interpolated points are those with 16 samples of the channel around them (the first and last
// 8 samples' in-between points are not measured, so no edge of the file is taken for a peak).
// Linear (1.0 is 0 dBTP). [one thread]
class TruePeakMeter
{
public:
    static constexpr int kFactor = 4;
    static constexpr int kTaps = 16; // per phase: 8 samples before and 8 after each point

    TruePeakMeter();

    // Takes the next `count` samples of the channel.
    void Add(const float* samples, std::int64_t count);
    void Add(const double* samples, std::int64_t count);
    // The peak so far.
    double Peak() const;

private:
    template <class Sample> void AddSamples(const Sample* samples, std::int64_t count);
    void Run(std::size_t points);

    // history (kTaps - 1 samples) followed by the block being measured, as floats
    std::vector<float> window;
    std::vector<float> sum;
    double peak = 0.0;
    std::int64_t taken = 0; // samples so far
};
