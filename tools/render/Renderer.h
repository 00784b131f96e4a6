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
};

// What a render found. The fade-in is the stretch after a reset in which the plug-in's gain on
// quiet material is still rising toward its steady value (found by a second instance rendering
// a -100 dBFS probe); the gain reduction leaves it out and measures against that steady gain.
struct RenderReport
{
    std::int64_t frames = 0;
    int channels = 0;
    int sampleRate = 0;
    LevelFigures input;
    LevelFigures output;
    GainReduction reduction;
    std::int64_t fadeInFrames = 0;
    double steadyGain = 1.0; // linear
    double seconds = 0.0;    // wall time of the render, module loading included
};

// Renders the input (or the demo signal) through one instance of the module's effect per
// channel, in blocks of `block` frames, into `output`, which appears only when everything
// worked (and so does the picture, with `plotPath`). The output keeps the input's format unless its
// file extension names another type. False with a one-line `error` otherwise.
bool Render(const RenderSettings& settings, RenderReport& report, std::string& error);
// The module's parameters and presets as text (for --list).
bool DescribeModule(const std::string& modulePath, std::string& text, std::string& error);
