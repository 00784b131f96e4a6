#pragma once
#include "TruePeakMeter.h"

#include <cstdint>
#include <ebur128.h>
#include <limits>
#include <vector>

// Levels of one side of a render (the input or the output). Linear peaks (1.0 is 0 dBFS);
// loudness in LUFS, -infinity when the audio is too short or too quiet to measure.
struct LevelFigures
{
    double peak = 0.0;
    double truePeak = 0.0; // the peak of the 4× oversampled signal (TruePeakMeter)
    double loudness = -std::numeric_limits<double>::infinity();
};

// The gain reduction of a render, measured against the plug-in's gain on quiet material (so a
// makeup or fixed gain is no reduction) over the frames after the fade-in that follows a reset,
// and only where the input is at least kFloor: 20·log10(steadyGain·|in| / |out|) dB per sample,
// the largest of the channels per frame, never below 0.
struct GainReduction
{
    static constexpr double kFloor = 0.001;    // -60 dBFS
    static constexpr double kLimitingDb = 0.1; // a frame reduced by more counts as limiting

    double peakDb = 0.0;
    std::int64_t peakAt = -1; // first frame with the peak, -1 when nothing was reduced
    double averageDb = 0.0;   // over the measured frames
    std::int64_t measuredFrames = 0;
    std::int64_t limitingFrames = 0;
};

// One column of the render's picture: the extremes of the input and output samples of all
// channels over its frames, and the largest gain reduction in dB (fade-in included).
struct PlotColumn
{
    float inMin = 0.0f;
    float inMax = 0.0f;
    float outMin = 0.0f;
    float outMax = 0.0f;
    float reductionDb = 0.0f;
};

// Collects everything the report and the picture say while a render runs, chunk by chunk: each
// channel's input and output (aligned: the plug-in's latency taken out) go to AddChannel, then
// the chunk's interleaved frames to AddLoudness, then EndChunk. [one thread]
class LevelAnalysis
{
public:
    // `fadeInFrames` and `steadyGain` describe the plug-in after a reset (see the renderer);
    // `columns` > 0 also gathers that many picture columns over `totalFrames`.
    LevelAnalysis(int channels, int sampleRate, std::int64_t totalFrames, std::int64_t fadeInFrames,
                  double steadyGain, int columns);
    ~LevelAnalysis();
    LevelAnalysis(const LevelAnalysis&) = delete;
    LevelAnalysis& operator=(const LevelAnalysis&) = delete;

    // False when the loudness meter could not be made (out of memory, odd rate).
    bool Ready() const { return loudnessIn != nullptr && loudnessOut != nullptr; }

    // `first` is the frame number of in[0]; every channel of a chunk has the same `first` and
    // `count`. `chain` (null when the ceiling is off) is the same channel rendered with the
    // ceiling off: the ceiling's own reduction is 20·log10(|chain| / |out|) where |chain| is at
    // least GainReduction::kFloor.
    void AddChannel(int channel, const float* in, const float* chain, const float* out,
                    std::int64_t count, std::int64_t first);
    void AddChannel(int channel, const double* in, const double* chain, const double* out,
                    std::int64_t count, std::int64_t first);
    void AddLoudness(const float* interleavedIn, const float* interleavedOut, std::int64_t count);
    void AddLoudness(const double* interleavedIn, const double* interleavedOut, std::int64_t count);
    void EndChunk(std::int64_t first, std::int64_t count);

    // After the last chunk.
    LevelFigures Input() const;
    LevelFigures Output() const;
    const GainReduction& Reduction() const { return reduction; }
    // The ceiling's part alone, over every frame with a loud enough chain output (the fade-in
    // included); all zero without a `chain`.
    const GainReduction& CeilingReduction() const { return ceilingReduction; }
    const std::vector<PlotColumn>& Columns() const { return columns; }
    std::int64_t FramesPerColumn() const { return framesPerColumn; }

private:
    template <class Sample>
    void Add(int channel, const Sample* in, const Sample* chain, const Sample* out,
             std::int64_t count, std::int64_t first);
    LevelFigures Figures(ebur128_state* state, double peak,
                         const std::vector<TruePeakMeter>& meters) const;

    int channels;
    std::int64_t fadeInFrames;
    double steadyGain;
    ebur128_state* loudnessIn = nullptr;
    ebur128_state* loudnessOut = nullptr;
    double peakIn = 0.0;
    double peakOut = 0.0;
    std::vector<TruePeakMeter> truePeakIn;
    std::vector<TruePeakMeter> truePeakOut;
    std::vector<float> chunkReduction; // per frame of the chunk: the channels' largest, or -1
    std::vector<float> chunkCeiling;   // the same for the ceiling's part
    double reductionSum = 0.0;
    double ceilingSum = 0.0;
    GainReduction reduction;
    GainReduction ceilingReduction;
    std::int64_t framesPerColumn = 0;
    std::vector<PlotColumn> columns;
};
