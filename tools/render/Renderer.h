#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What one run of the renderer does.
struct RenderSettings
{
    std::string modulePath;
    std::string input; // unused with `demo`
    bool demo = false; // render the generated demo signal instead of a file
    std::string output;
    int block = 512; // frames per process call
    bool hasPreset = false;
    std::string preset;
    std::vector<std::string> sets; // NAME=VALUE requests, in command-line order
    bool progress = true;          // a bar on stderr when it is a terminal and the input is long
};

// The levels seen during a render. Peaks are linear (1.0 is 0 dBFS). The gain reduction is the
// largest per-sample drop of |out| below |in|, 20·log10(|in| / |out|) in dB, over samples whose
// |in| is at least kReductionFloor; makeup gain counts against it, and it is 0 when the output
// never falls below the input.
struct RenderReport
{
    static constexpr double kReductionFloor = 0.001; // -60 dBFS

    std::int64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
    double peakIn = 0.0;
    double peakOut = 0.0;
    double largestReductionDb = 0.0;
    std::int64_t largestReductionAt = -1; // its first frame, -1 when there is none
    double seconds = 0.0;                 // wall time of the render, module loading included
};

// Renders the input (or the demo signal) through one instance of the module's effect per
// channel, in blocks of `block` frames, into `output`, which appears only when everything
// worked. The output keeps the input's format unless its file extension names another type.
// False with a one-line `error` otherwise.
bool Render(const RenderSettings& settings, RenderReport& report, std::string& error);
// The module's parameters and presets as text (for --list).
bool DescribeModule(const std::string& modulePath, std::string& text, std::string& error);
