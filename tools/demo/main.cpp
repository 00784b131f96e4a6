// Renders four seconds of a 440 Hz sine at −12 dBFS with a one-second burst at 0 dBFS through
// the limiter's filter graph (44100 Hz, attack and release 10 ms, threshold −6 dB, softness
// 10^−2, makeup 0 dB) in blocks of 512 frames, and prints the peaks of input and output.
#include "dsp/tests/LimiterGraph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace
{
constexpr double kSampleRate = 44100;
constexpr std::int64_t kBlock = 512;

// Rounded to hundredths, without a "-0.00".
double decibels(double amplitude)
{
    return std::round(20 * std::log10(amplitude) * 100) / 100 + 0.0;
}

double peak(const std::vector<double>& samples, double from_seconds, double to_seconds)
{
    const auto first = static_cast<std::size_t>(from_seconds * kSampleRate);
    const auto last = std::min(samples.size(), static_cast<std::size_t>(to_seconds * kSampleRate));
    double largest = 0;
    for (std::size_t i = first; i < last; ++i)
        largest = std::max(largest, std::fabs(samples[i]));
    return largest;
}
} // namespace

int main()
{
    const std::int64_t frames = static_cast<std::int64_t>(4 * kSampleRate);
    std::vector<double> input(static_cast<std::size_t>(frames));
    const double pi = std::acos(-1.0);
    for (std::int64_t i = 0; i < frames; ++i)
    {
        const double t = static_cast<double>(i) / kSampleRate;
        const double amplitude = (t >= 1.5 && t < 2.5) ? 1.0 : 0.25;
        input[static_cast<std::size_t>(i)] = amplitude * std::sin(2 * pi * 440 * t);
    }

    LimiterGraph graph;
    graph.reset(kSampleRate);
    graph.set_attack_ms(10);
    graph.set_release_ms(10);
    graph.set_threshold_db(-6);
    graph.set_softness_exponent(-2);
    graph.set_makeup_db(0);

    std::vector<double> output(input.size());
    for (std::int64_t start = 0; start < frames; start += kBlock)
    {
        const std::int64_t n = std::min(kBlock, frames - start);
        graph.process(input.data() + start, output.data() + start, n);
    }

    // The first cycles of the burst pass before the 10 ms attack has pulled the gain down.
    std::printf("peak in: %.2f dBFS, peak out: %.2f dBFS\n", decibels(peak(input, 0, 4)),
                decibels(peak(output, 0, 4)));
    std::printf("burst after 100 ms: peak in %.2f dBFS, peak out %.2f dBFS\n",
                decibels(peak(input, 1.6, 2.5)), decibels(peak(output, 1.6, 2.5)));
    return 0;
}
