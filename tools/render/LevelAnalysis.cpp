/*
 * Measures a render's input against its output: peaks, loudness, gain reduction and the columns of
 * a picture. Per-channel passes update the peaks and columns directly and leave each frame's
 * largest reduction in a scratch buffer, which EndChunk folds into the totals and clears for the
 * next chunk. Loudness takes a separate path through two libebur128 meters, whose results are read
 * only when the figures are requested.
 */
#include "LevelAnalysis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr double kRoundingDb = 0.001;
} // namespace

LevelAnalysis::LevelAnalysis(int channelCount, int sampleRate, std::int64_t totalFrames,
                             std::int64_t fadeIn, double steady, int columnCount)
    : channels(channelCount), fadeInFrames(fadeIn), steadyGain(steady)
{
    // Integrated loudness and true peak must both be requested here, or the queries in Figures
    // would fail.
    const int mode = EBUR128_MODE_I | EBUR128_MODE_TRUE_PEAK;
    loudnessIn =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate), mode);
    loudnessOut =
        ebur128_init(static_cast<unsigned>(channels), static_cast<unsigned long>(sampleRate), mode);
    if (columnCount > 0 && totalFrames > 0)
    {
        // Rounding up keeps the columns within the requested number, though there may be fewer: 10
        // frames in 6 columns gives 2 frames per column and 5 columns.
        framesPerColumn = std::max<std::int64_t>(1, (totalFrames + columnCount - 1) / columnCount);
        const auto used =
            static_cast<std::size_t>((totalFrames + framesPerColumn - 1) / framesPerColumn);
        columns.assign(used, PlotColumn{});
    }
}

LevelAnalysis::~LevelAnalysis()
{
    // Each meter is checked separately, since one may exist when the other could not be made.
    if (loudnessIn != nullptr)
        ebur128_destroy(&loudnessIn);
    if (loudnessOut != nullptr)
        ebur128_destroy(&loudnessOut);
}

void LevelAnalysis::AddChannel(const float* in, const float* out, std::int64_t count,
                               std::int64_t first)
{
    Add(in, out, count, first);
}

void LevelAnalysis::AddChannel(const double* in, const double* out, std::int64_t count,
                               std::int64_t first)
{
    Add(in, out, count, first);
}

template <class Sample>
void LevelAnalysis::Add(const Sample* in, const Sample* out, std::int64_t count, std::int64_t first)
{
    // The buffer only grows, and new entries start as unmeasured; a shorter chunk uses just its
    // first entries.
    if (chunkReduction.size() < static_cast<std::size_t>(count))
        chunkReduction.resize(static_cast<std::size_t>(count), -1.0f);
    for (std::int64_t i = 0; i < count; ++i)
    {
        const double a = std::fabs(static_cast<double>(in[i]));
        const double b = std::fabs(static_cast<double>(out[i]));
        peakIn = std::max(peakIn, a);
        peakOut = std::max(peakOut, b);
        // -1: no channel of this frame is loud enough to measure.
        double db = -1.0;
        if (a >= GainReduction::kFloor)
        {
            // With a steady gain of 2, an input of 0.5 should give 1.0; an output of 0.5 is then
            // about 6.02 dB of reduction. A silent output counts as infinite reduction.
            const double expected = steadyGain * a;
            db =
                b > 0.0 ? 20.0 * std::log10(expected / b) : std::numeric_limits<double>::infinity();
            // Rounding (32-bit samples, the gain's last bits) is no reduction.
            if (db < kRoundingDb)
                db = 0.0;
        }
        float& frame = chunkReduction[static_cast<std::size_t>(i)];
        // The maximum links the channels: a frame takes the reduction of its most reduced channel,
        // and stays at -1 only if none was measured.
        frame = std::max(frame, static_cast<float>(db));
        if (!columns.empty())
        {
            const auto index = static_cast<std::size_t>((first + i) / framesPerColumn);
            // Frames past the announced total fall into the last column instead of outside the
            // vector.
            PlotColumn& column = columns[std::min(index, columns.size() - 1)];
            const auto x = static_cast<float>(in[i]);
            const auto y = static_cast<float>(out[i]);
            column.inMin = std::min(column.inMin, x);
            column.inMax = std::max(column.inMax, x);
            column.outMin = std::min(column.outMin, y);
            column.outMax = std::max(column.outMax, y);
            if (db > 0.0)
                column.reductionDb = std::max(column.reductionDb, static_cast<float>(db));
        }
    }
}

void LevelAnalysis::AddLoudness(const float* interleavedIn, const float* interleavedOut,
                                std::int64_t count)
{
    // Without both meters loudness is skipped, while peaks and reduction are still gathered.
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
    for (std::int64_t i = 0; i < count && i < static_cast<std::int64_t>(chunkReduction.size()); ++i)
    {
        float& frame = chunkReduction[static_cast<std::size_t>(i)];
        const double db = frame;
        // Reset before the skip below, so that fade-in frames are cleared too; a leftover value
        // would win the maximum in the next chunk.
        frame = -1.0f;
        if (first + i < fadeInFrames || db < 0.0)
            continue;
        ++reduction.measuredFrames;
        reductionSum += db;
        if (db > GainReduction::kLimitingDb)
            ++reduction.limitingFrames;
        // The strict comparison keeps the earliest frame when several share the same peak.
        if (db > reduction.peakDb)
        {
            reduction.peakDb = db;
            reduction.peakAt = first + i;
        }
    }
    // Recomputed from the running sum after each chunk, so long and short chunks weigh by their
    // measured frames.
    if (reduction.measuredFrames > 0)
        reduction.averageDb = reductionSum / static_cast<double>(reduction.measuredFrames);
}

LevelFigures LevelAnalysis::Figures(ebur128_state* state, double peak) const
{
    LevelFigures figures;
    figures.peak = peak;
    // The sample peak stands in for the true peak if the meter is missing or its query fails;
    // loudness then keeps its default of -infinity.
    figures.truePeak = peak;
    if (state == nullptr)
        return figures;
    double loudness = 0.0;
    if (ebur128_loudness_global(state, &loudness) == EBUR128_SUCCESS)
        figures.loudness = loudness;
    // The oversampled peak is never below the sample peak.
    for (int c = 0; c < channels; ++c)
    {
        double truePeak = 0.0;
        if (ebur128_true_peak(state, static_cast<unsigned>(c), &truePeak) == EBUR128_SUCCESS)
            figures.truePeak = std::max(figures.truePeak, truePeak);
    }
    return figures;
}

LevelFigures LevelAnalysis::Input() const
{
    return Figures(loudnessIn, peakIn);
}

LevelFigures LevelAnalysis::Output() const
{
    return Figures(loudnessOut, peakOut);
}
