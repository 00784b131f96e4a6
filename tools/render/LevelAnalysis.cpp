/*
 * Measures a render chunk by chunk, gathering peaks, true peaks, loudness, gain reduction and
 * min/max plot columns for the signal before and after processing. Each channel of a chunk goes
 * through Add, which keeps the largest reduction per frame across channels in two scratch vectors.
 * EndChunk folds those into running totals and clears them, so it must run after a chunk's last
 * channel and before the next chunk's first, with the same first frame and count. Loudness takes
 * its own path, as interleaved frames fed to two libebur128 states.
 */
#include "LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
// One 32-bit float rounding shifts a level by well under a millionth of a dB, far below this
// threshold.
constexpr double kRoundingDb = 0.001;

// 20·log10(expected / actual) dB, rounding (32-bit samples, a gain's last bits) taken as none.
double ReductionDb(double expected, double actual)
{
    // Expected 1.0 against actual 0.5 gives about 6.02 dB; a zero output would divide by zero, so
    // it counts as infinite reduction.
    const double db = actual > 0.0 ? 20.0 * std::log10(expected / actual)
                                   : std::numeric_limits<double>::infinity();
    // A gain above the expected one also gives 0, which leaves negative values free to mean "not
    // measured".
    return db < kRoundingDb ? 0.0 : db;
}

// One chunk's per-frame reductions (-1: not measured) into `figures`; `from` is the first frame
// that counts. Leaves the chunk's entries at -1.
void Accumulate(std::vector<float>& chunk, std::int64_t first, std::int64_t count,
                std::int64_t from, double& sum, GainReduction& figures)
{
    for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(chunk.size()); ++i)
    {
        float& frame = chunk[static_cast<std::size_t>(i)];
        const double db = frame;
        // Cleared before the skip below, so that frames ahead of `from` are reset too; a leftover
        // value would win the max in the next chunk.
        frame = -1.0f;
        if (first + i < from || db < 0.0)
            continue;
        ++figures.measuredFrames;
        sum += db;
        if (db > GainReduction::kLimitingDb)
            ++figures.limitingFrames;
        // Strictly greater, so among equal peaks the earliest frame is kept.
        if (db > figures.peakDb)
        {
            figures.peakDb = db;
            figures.peakAt = first + i;
        }
    }
    // The sum runs across chunks, so this average covers everything measured so far, not just this
    // chunk.
    if (figures.measuredFrames > 0)
        figures.averageDb = sum / static_cast<double>(figures.measuredFrames);
}
} // namespace

LevelAnalysis::LevelAnalysis(int channelCount, int sampleRate, std::int64_t totalFrames,
                             std::int64_t fadeIn, double steady, int columnCount)
    : channels(channelCount), fadeInFrames(fadeIn), steadyGain(steady),
      truePeakIn(static_cast<std::size_t>(channelCount)),
      truePeakOut(static_cast<std::size_t>(channelCount))
{
    const int mode = EBUR128_MODE_I;
    loudnessIn =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate), mode);
    loudnessOut =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate), mode);
    if (columnCount > 0 && totalFrames > 0)
    {
        // Rounding up keeps the column count within the request: 1000 frames over 300 columns
        // gives 4 frames each and 250 columns used.
        framesPerColumn = std::max<std::int64_t>(1, (totalFrames + columnCount - 1) / columnCount);
        const auto used =
            static_cast<std::size_t>((totalFrames + framesPerColumn - 1) / framesPerColumn);
        columns.assign(used, PlotColumn{});
    }
}

LevelAnalysis::~LevelAnalysis()
{
    if (loudnessIn != nullptr)
        ebur128_destroy(&loudnessIn);
    if (loudnessOut != nullptr)
        ebur128_destroy(&loudnessOut);
}

void LevelAnalysis::AddChannel(int channel, const float* in, const float* chain, const float* out,
                               std::int64_t count, std::int64_t first)
{
    Add(channel, in, chain, out, count, first);
}

void LevelAnalysis::AddChannel(int channel, const double* in, const double* chain,
                               const double* out, std::int64_t count, std::int64_t first)
{
    Add(channel, in, chain, out, count, first);
}

// Takes one channel's samples, not interleaved. Every channel of a chunk must pass the same
// `first` and `count`, since index i stands for the same frame in each. A null `chain` leaves the
// ceiling reduction unmeasured.
template <class Sample>
void LevelAnalysis::Add(int channel, const Sample* in, const Sample* chain, const Sample* out,
                        std::int64_t count, std::int64_t first)
{
    // Only grows, with new entries at -1; existing entries may already hold values from this
    // chunk's earlier channels.
    if (chunkReduction.size() < static_cast<std::size_t>(count))
    {
        chunkReduction.resize(static_cast<std::size_t>(count), -1.0f);
        chunkCeiling.resize(static_cast<std::size_t>(count), -1.0f);
    }
    truePeakIn[static_cast<std::size_t>(channel)].Add(in, count);
    truePeakOut[static_cast<std::size_t>(channel)].Add(out, count);
    for (std::int64_t i = 0; chain != nullptr && i < count; ++i)
    {
        const double a = std::fabs(static_cast<double>(chain[i]));
        if (a < GainReduction::kFloor)
            continue;
        float& frame = chunkCeiling[static_cast<std::size_t>(i)];
        // The loudest reduction wins: 2 dB on one channel and 5 dB on another leave 5 dB for the
        // frame.
        frame = std::max(
            frame, static_cast<float>(ReductionDb(a, std::fabs(static_cast<double>(out[i])))));
    }
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double a = std::fabs(static_cast<double>(in[i]));
        const double b = std::fabs(static_cast<double>(out[i]));
        peakIn = std::max(peakIn, a);
        peakOut = std::max(peakOut, b);
        // -1: no channel of this frame is loud enough to measure.
        double db = -1.0;
        // The expected level is the input at the steady gain: input 0.5, gain 2 and output 0.8
        // give about 1.94 dB.
        if (a >= GainReduction::kFloor)
            db = ReductionDb(steadyGain * a, b);
        float& frame = chunkReduction[static_cast<std::size_t>(i)];
        frame = std::max(frame, static_cast<float>(db));
        if (!columns.empty())
        {
            const auto index = static_cast<std::size_t>((first + i) / framesPerColumn);
            // Frames past the announced total land in the last column instead of outside the
            // vector.
            PlotColumn& column = columns[std::min(index, columns.size() - 1)];
            const auto x = static_cast<float>(in[i]);
            const auto y = static_cast<float>(out[i]);
            column.inMin = std::min(column.inMin, x);
            column.inMax = std::max(column.inMax, x);
            column.outMin = std::min(column.outMin, y);
            column.outMax = std::max(column.outMax, y);
            // Columns also show reduction during the fade-in, which the totals from EndChunk leave
            // out.
            if (db > 0.0)
                column.reductionDb = std::max(column.reductionDb, static_cast<float>(db));
        }
    }
}

void LevelAnalysis::AddLoudness(const float* interleavedIn, const float* interleavedOut,
                                std::int64_t count)
{
    if (!Ready())
        return;
    ebur128_add_frames_float(loudnessIn, interleavedIn, static_cast<std::size_t>(count));
    ebur128_add_frames_float(loudnessOut, interleavedOut, static_cast<std::size_t>(count));
}

void LevelAnalysis::AddLoudness(const double* interleavedIn, const double* interleavedOut,
                                std::int64_t count)
{
    if (!Ready())
        return;
    ebur128_add_frames_double(loudnessIn, interleavedIn, static_cast<std::size_t>(count));
    ebur128_add_frames_double(loudnessOut, interleavedOut, static_cast<std::size_t>(count));
}

void LevelAnalysis::EndChunk(std::int64_t first, std::int64_t count)
{
    // Below the steady gain, a fade-in would read as reduction, so its frames are skipped here.
    // The ceiling figure compares `chain` with the output directly and counts from frame 0.
    Accumulate(chunkReduction, first, count, fadeInFrames, reductionSum, reduction);
    Accumulate(chunkCeiling, first, count, 0, ceilingSum, ceilingReduction);
}

LevelFigures LevelAnalysis::Figures(ebur128_state* state, double peak,
                                    const std::vector<TruePeakMeter>& meters) const
{
    LevelFigures figures;
    figures.peak = peak;
    // Starting from the sample peak keeps the true peak from being reported below it.
    figures.truePeak = peak;
    for (const TruePeakMeter& meter : meters)
        figures.truePeak = std::max(figures.truePeak, meter.Peak());
    double loudness = 0.0;
    // Without a state, or when the library reports an error, loudness keeps its default from
    // LevelFigures.
    if (state != nullptr && ebur128_loudness_global(state, &loudness) == EBUR128_SUCCESS)
        figures.loudness = loudness;
    return figures;
}

LevelFigures LevelAnalysis::Input() const
{
    return Figures(loudnessIn, peakIn, truePeakIn);
}

LevelFigures LevelAnalysis::Output() const
{
    return Figures(loudnessOut, peakOut, truePeakOut);
}
