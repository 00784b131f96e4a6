#pragma once
#include "dsp/ApplyGainFilter.h"
#include "dsp/AttackReleaseFilter.h"
#include "dsp/GainLimiterFilter.h"
#include "dsp/InPointerFilter.h"
#include "dsp/OutPointerFilter.h"
#include "dsp/PowerFilter.h"
#include "dsp/VolumeFilter.h"

#include <array>
#include <cmath>
#include <cstdint>

// The limiter's filter graph, wired and tuned the way the plug-in does it, for tests of the
// whole chain inside this library: in → power → gain computer → smoother → apply gain (port 0
// the smoothed gain, port 1 the input) → volume → out. Times in milliseconds, levels in dB.
struct LimiterGraph
{
    LimiterGraph()
    {
        power_filter.connect_input(0, &in_filter, 0);
        gain_limiter_filter.connect_input(0, &power_filter, 0);
        attack_release_filter.connect_input(0, &gain_limiter_filter, 0);
        apply_gain_filter.connect_input(0, &attack_release_filter, 0);
        apply_gain_filter.connect_input(1, &in_filter, 0);
        volume_filter.connect_input(0, &apply_gain_filter, 0);
        out_filter.connect_input(0, &volume_filter, 0);
    }

    // Sets every rate (dropping all history) and the time constants for that rate.
    void reset(double sample_rate)
    {
        rate = sample_rate;
        const std::int32_t whole_hertz = static_cast<std::int32_t>(sample_rate);
        for (Zarvo::BaseFilter* filter : filters())
        {
            filter->set_input_rate(whole_hertz);
            filter->set_output_rate(whole_hertz);
        }
        power_filter.set_memory_factor(0);
        set_attack_ms(attack_ms);
        set_release_ms(release_ms);
    }

    // The gain falls with the smoother's release factor and recovers with its attack factor.
    void set_attack_ms(double ms)
    {
        attack_ms = ms;
        attack_release_filter.set_release_factor(time_factor(ms));
    }
    void set_release_ms(double ms)
    {
        release_ms = ms;
        attack_release_filter.set_attack_factor(time_factor(ms));
    }
    void set_threshold_db(double db)
    {
        gain_limiter_filter.set_threshold_factor(std::pow(10.0, db / 10));
    }
    void set_softness_exponent(double exponent)
    {
        gain_limiter_filter.set_softness_factor(std::pow(10.0, exponent));
    }
    void set_makeup_db(double db) { volume_filter.set_volume_db(db); }

    // One block: the whole input is read before any output is written.
    void process(const double* input, double* output, std::int64_t frames)
    {
        in_filter.set_array(input, frames);
        out_filter.set_array(output, frames);
        out_filter.render(frames);
    }

    Zarvo::InPointerFilter<double> in_filter{nullptr, 1, 0, false};
    Zarvo::PowerFilter<double> power_filter{1};
    Zarvo::AttackReleaseFilter<double> attack_release_filter{1};
    Zarvo::GainLimiterFilter<double> gain_limiter_filter{1};
    Zarvo::ApplyGainFilter<double> apply_gain_filter{1};
    Zarvo::VolumeFilter<double> volume_filter{1};
    Zarvo::OutPointerFilter<double> out_filter{nullptr, 1, 0, false};

private:
    double time_factor(double ms) const
    {
        return ms == 0 ? 0.0 : std::exp(-1 / (ms * 0.001 * rate));
    }
    std::array<Zarvo::BaseFilter*, 7> filters()
    {
        return {&in_filter,           &power_filter,      &attack_release_filter,
                &gain_limiter_filter, &apply_gain_filter, &volume_filter,
                &out_filter};
    }

    double rate = 44100;
    double attack_ms = 10;
    double release_ms = 10;
};
