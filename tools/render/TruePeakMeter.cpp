#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kHistory = TruePeakMeter::kTaps - 1;
constexpr std::size_t kBlock = 4096;

// coefficients[p - 1][k]: the weight of window sample k for the point p/4 of a sample past the
// centre one (window index kTaps/2 - 1). A Kaiser-windowed sinc (beta 8) cut off at the
// original rate's Nyquist frequency.
struct Coefficients
{
    float values[TruePeakMeter::kFactor - 1][TruePeakMeter::kTaps];

    Coefficients()
    {
        const double beta = 8.0;
        const auto bessel = [](double x)
        {
            double term = 1.0;
            double total = 1.0;
            for (int k = 1; k < 40; ++k)
            {
                term *= (x / (2.0 * k)) * (x / (2.0 * k));
                total += term;
            }
            return total;
        };
        const double half = TruePeakMeter::kTaps / 2.0;
        for (int p = 1; p < TruePeakMeter::kFactor; ++p)
        {
            const double offset = static_cast<double>(p) / TruePeakMeter::kFactor;
            for (int k = 0; k < TruePeakMeter::kTaps; ++k)
            {
                // Distance of sample k from the point, in samples.
                const double t = static_cast<double>(k) - (half - 1.0) - offset;
                const double sinc = std::sin(M_PI * t) / (M_PI * t);
                const double r = t / half;
                const double window =
                    bessel(beta * std::sqrt(std::max(0.0, 1.0 - r * r))) / bessel(beta);
                values[p - 1][k] = static_cast<float>(sinc * window);
            }
        }
    }
};

const Coefficients& Table()
{
    static const Coefficients table;
    return table;
}
} // namespace

TruePeakMeter::TruePeakMeter() : window(kHistory + kBlock, 0.0f), sum(kBlock, 0.0f)
{
    Table();
}

void TruePeakMeter::Add(const float* samples, std::int64_t count)
{
    AddSamples(samples, count);
}

void TruePeakMeter::Add(const double* samples, std::int64_t count)
{
    AddSamples(samples, count);
}

template <class Sample> void TruePeakMeter::AddSamples(const Sample* samples, std::int64_t count)
{
    while (count > 0)
    {
        const auto points = static_cast<std::size_t>(std::min<std::int64_t>(count, kBlock));
        float* block = window.data() + kHistory;
        for (std::size_t i = 0; i < points; ++i)
        {
            block[i] = static_cast<float>(samples[i]);
            peak = std::max(peak, std::fabs(static_cast<double>(samples[i])));
        }
        Run(points);
        samples += points;
        count -= static_cast<std::int64_t>(points);
    }
}

void TruePeakMeter::Run(std::size_t points)
{
    // Point i of the block sits between window samples i + kTaps/2 - 1 and i + kTaps/2, that is
    // just after the sample that came kTaps/2 - 1 samples before block[i]: the meter runs
    // kTaps/2 samples behind its input, and Peak() flushes what is left.
    const float* x = window.data();
    float* s = sum.data();
    float high = 0.0f;
    // Points whose window reaches before the first sample are left out: what was before the
    // start is unknown, and taking it as silence would count the edge's ringing as a peak.
    const std::size_t begin =
        std::min(points, static_cast<std::size_t>(std::max<std::int64_t>(0, kHistory - taken)));
    taken += static_cast<std::int64_t>(points);
    for (int p = 0; p < kFactor - 1; ++p)
    {
        const float* h = Table().values[p];
        std::fill(s, s + points, 0.0f);
        for (int k = 0; k < kTaps; ++k)
        {
            const float weight = h[k];
            const float* in = x + k;
            for (std::size_t i = 0; i < points; ++i)
                s[i] += weight * in[i];
        }
        for (std::size_t i = begin; i < points; ++i)
            high = std::max(high, std::fabs(s[i]));
    }
    peak = std::max(peak, static_cast<double>(high));
    // Keep the last kHistory samples in front of the next block.
    std::copy(window.begin() + static_cast<std::ptrdiff_t>(points),
              window.begin() + static_cast<std::ptrdiff_t>(points) + kHistory, window.begin());
}

double TruePeakMeter::Peak() const
{
    return peak;
}
