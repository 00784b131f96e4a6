/*
 * Finds the largest absolute value a signal reaches at or between its samples. The interpolation
 * weights are built on the first call and kept for later ones, which only scan and filter.
 */
#include "TruePeakMeter.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace
{
constexpr int kFactor = 16;
constexpr int kReach = 48;

// Sums the power series of the modified Bessel function I0, deriving each term from the last, so
// no factorial is formed.
double i0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 60; ++k)
    {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// taps[p][k]: the point at j + p/16 is Σ taps[p][k] · x[j − kReach + 1 + k].
std::vector<std::vector<double>> make_taps()
{
    const double pi = std::acos(-1.0);
    const double beta = 10.0;
    std::vector<std::vector<double>> taps(kFactor, std::vector<double>(2 * kReach));
    // Row 0 stays zero and unread; from p = 1 on, t is never whole, so pi * t below is never zero.
    for (int p = 1; p < kFactor; ++p)
    {
        double sum = 0;
        for (int k = 0; k < 2 * kReach; ++k)
        {
            // At p = 8, k = 47 and 48 give t = -0.5 and 0.5, the two nearest samples.
            const double t = k - kReach + 1 - static_cast<double>(p) / kFactor;
            const double ratio = t / kReach;
            const double w = i0(beta * std::sqrt(std::max(0.0, 1 - ratio * ratio))) / i0(beta);
            taps[p][k] = std::sin(pi * t) / (pi * t) * w;
            sum += taps[p][k];
        }
        // Weights summing to 1 make a constant signal interpolate to itself.
        for (double& h : taps[p])
            h /= sum;
    }
    return taps;
}
} // namespace

double true_peak_16x(const std::vector<double>& x, double floor)
{
    static const std::vector<std::vector<double>> taps = make_taps();
    const long n = static_cast<long>(x.size());
    auto at = [&](long i) { return i >= 0 && i < n ? x[static_cast<std::size_t>(i)] : 0.0; };
    double peak = 0;
    for (long j = 0; j < n; ++j)
    {
        peak = std::max(peak, std::fabs(at(j)));
        double near = 0;
        for (long i = j - 2; i <= j + 3; ++i)
            near = std::max(near, std::fabs(at(i)));
        if (near <= floor || j < kReach || j + kReach >= n)
            continue;
        for (int p = 1; p < kFactor; ++p)
        {
            double y = 0;
            for (int k = 0; k < 2 * kReach; ++k)
                y += taps[static_cast<std::size_t>(p)][static_cast<std::size_t>(k)] *
                     at(j - kReach + 1 + k);
            peak = std::max(peak, std::fabs(y));
        }
    }
    return peak;
}
