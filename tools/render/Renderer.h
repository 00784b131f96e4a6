#pragma once
#include "LevelAnalysis.h"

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
    bool progress = true;          // a bar on stderr when it is a terminal and the render is long
    std::string plotPath;          // a PNG picture of the render, when not empty
    bool master = false;           // find the Makeup Gain that reaches `loudness`
    double loudness = -14.0;       // LUFS, integrated
    double ceilingDb = -1.0;       // dBTP: the "True peak" ceiling while mastering
};

// What the loudness search found: the Makeup Gain rendered with and the trial renders it took
// (the output's own render not counted).
struct MasteringResult
{
    double makeupDb = 0.0;
    double ceilingDb = -1.0;
    int trials = 0;
};

// What a render found. The fade-in is the stretch after a reset in which the plug-in's gain on
// quiet material is still rising toward its steady value (found by a second instance rendering
// a -100 dBFS probe); the gain reduction leaves it out and measures against that steady gain.
// Everything is measured on the output aligned with the input: the plug-in's latency (read
// after its set-up) is taken out.
struct RenderReport
{
    std::int64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
    LevelFigures input;
    LevelFigures output;
    GainReduction reduction;
    std::int64_t fadeInFrames = 0;
    double steadyGain = 1.0;        // linear
    int latency = 0;                // frames the plug-in reported and the renderer took out
    bool ceiling = false;           // the plug-in's ceiling was on
    GainReduction ceilingReduction; // the ceiling's part of `reduction` (see LevelAnalysis)
    bool mastered = false;
    MasteringResult mastering;
    double seconds = 0.0; // wall time of the render, module loading included
};

// Renders the input (or the demo signal) through one instance of the module's effect per
// channel, in blocks of `block` frames, into `output`, which appears only when everything
// worked (and so does the picture, with `plotPath`). The output keeps the input's format unless its
// file extension names another type. With `master`, trial renders (loudness only, no file) find
// the Makeup Gain first, with the ceiling in "True peak" at `ceilingDb`; a target that no Makeup
// Gain from 0 to 40 dB reaches within 0.1 LU is an error. False with a one-line `error`
// otherwise.
bool Render(const RenderSettings& settings, RenderReport& report, std::string& error);
// The module's parameters and presets as text (for --list).
bool DescribeModule(const std::string& modulePath, std::string& text, std::string& error);
