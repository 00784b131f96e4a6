#pragma once
#include "LevelAnalysis.h"

#include <string>
#include <vector>

// The picture of a render: the input and output waveforms (the extremes of each column's
// samples, input behind output) over a time axis in seconds with amplitude marks in dBFS, and
// below them the gain reduction in dB over the same time axis.
struct PlotRequest
{
    static constexpr int kWidth = 1200;
    static constexpr int kColumns = kWidth - 140; // the width of the drawing area

    std::vector<PlotColumn> columns;
    std::int64_t framesPerColumn = 1;
    std::int64_t frames = 0;
    int sampleRate = 48000;
    std::int64_t fadeInFrames = 0; // shaded on the reduction graph
    std::string title;
};

// Draws the picture with cairo and writes it as PNG to the open descriptor `fd` (left open).
// False with a one-line `error` when drawing or writing fails.
bool WritePlot(const PlotRequest& request, int fd, std::string& error);
