/*
 * Resizes a strip of equally sized frames by area averaging: each target pixel is the mean of the
 * source area it covers, weighted by overlap. CoverageOf works out those weights once per axis,
 * and LICE_ResampleFrames applies them to one frame at a time, first across and then down. Pixels
 * are premultiplied on the way in and divided by alpha again on the way out, so sums between the
 * passes stay in doubles and are rounded once. As each frame is computed only from its own pixels,
 * neighbouring frames never bleed into each other.
 */
#include "editor/lice/LICE.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// For each of `to` target cells along one axis, the source cells [first, first + weights.size())
// it covers and how much of each lies inside it, as shares that add up to 1.
struct Coverage
{
    int first = 0;
    std::vector<double> weights;
};

// Both arguments must be at least 1. Shrinking 3 cells to 2 gives a step of 1.5: target 0 takes
// source 0 and half of source 1 (weights 2/3 and 1/3), target 1 starts at source 1 with 1/3 and
// 2/3. Enlarging 2 to 4 gives a step of 0.5, so each target lies inside one source cell with
// weight 1.
std::vector<Coverage> CoverageOf(int from, int to)
{
    std::vector<Coverage> cells(static_cast<std::size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i)
    {
        const double begin = i * step;
        // Rounding in the product may carry the last end slightly past the source, so it is capped
        // there.
        const double end = std::min(static_cast<double>(from), (i + 1) * step);
        Coverage& cell = cells[static_cast<std::size_t>(i)];
        // The cap keeps the first index inside the source even if begin rounds up to the edge.
        cell.first = std::min(from - 1, static_cast<int>(std::floor(begin)));
        for (int j = cell.first; j < from && j < end; ++j)
        {
            const double inside = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
            // Dividing by the cell's own length, not by step, keeps the sum at 1 where end was
            // capped.
            cell.weights.push_back(std::max(0.0, inside) / (end - begin));
        }
    }
    return cells;
}

// Alpha-weighted channels: B, G, R scaled by alpha / 255, then alpha itself.
struct Premultiplied
{
    double c[4] = {0.0, 0.0, 0.0, 0.0};
};

// Weighting by alpha keeps the colour stored in transparent pixels out of the averages.
Premultiplied Premultiply(LICE_pixel p)
{
    Premultiplied out;
    const double a = static_cast<double>(p >> 24);
    for (int k = 0; k < 3; ++k)
        out.c[k] = static_cast<double>((p >> (8 * k)) & 0xFF) * a / 255.0;
    out.c[3] = a;
    return out;
}

// Averaging an opaque white and a transparent pixel equally gives 127.5 in all four sums; dividing
// by alpha restores colour 255 at alpha 128, so the edge stays white instead of turning grey.
LICE_pixel Unpremultiply(const Premultiplied& p)
{
    // Rounded half up (the values are never negative but for rounding noise, clamped to 0);
    // a plain truncation is many times faster than the library's rounding here.
    const auto byte = [](double v)
    { return static_cast<LICE_pixel>(std::clamp(static_cast<long>(v + 0.5), 0L, 255L)); };
    const LICE_pixel a = byte(p.c[3]);
    // Tested on the unrounded alpha, before it serves as the divisor below.
    if (p.c[3] <= 0.0)
        return 0;
    LICE_pixel out = a << 24;
    for (int k = 0; k < 3; ++k)
        out |= byte(p.c[k] * 255.0 / p.c[3]) << (8 * k);
    return out;
}
} // namespace

// Returns nullptr for a missing or empty source, a count or target size below 1, or a strip with
// fewer pixels along its direction than frames.
std::unique_ptr<LICE_MemBitmap> LICE_ResampleFrames(LICE_IBitmap* src, int frameCount,
                                                    bool horizontal, int frameWidth,
                                                    int frameHeight)
{
    if (src == nullptr || src->Bits() == nullptr || frameCount < 1 || frameWidth < 1 ||
        frameHeight < 1)
        return nullptr;
    // Integer division: a strip 100 wide with 3 frames has frames of 33, and the last column is
    // never read.
    const int sourceWidth = horizontal ? src->Width() / frameCount : src->Width();
    const int sourceHeight = horizontal ? src->Height() : src->Height() / frameCount;
    if (sourceWidth < 1 || sourceHeight < 1)
        return nullptr;
    auto out =
        std::make_unique<LICE_MemBitmap>(horizontal ? frameWidth * frameCount : frameWidth,
                                         horizontal ? frameHeight : frameHeight * frameCount);
    const std::vector<Coverage> across = CoverageOf(sourceWidth, frameWidth);
    const std::vector<Coverage> down = CoverageOf(sourceHeight, frameHeight);
    // Holds one frame after the pass across, at target width but still source height. It is
    // reused, since each frame overwrites every entry.
    std::vector<Premultiplied> rows(static_cast<std::size_t>(frameWidth) * sourceHeight);
    std::vector<Premultiplied> sourceRow(static_cast<std::size_t>(sourceWidth));
    const LICE_pixel* const srcBits = src->Bits();
    LICE_pixel* const outBits = out->Bits();
    for (int frame = 0; frame < frameCount; ++frame)
    {
        const int srcX0 = horizontal ? frame * sourceWidth : 0;
        const int srcY0 = horizontal ? 0 : frame * sourceHeight;
        const int outX0 = horizontal ? frame * frameWidth : 0;
        const int outY0 = horizontal ? 0 : frame * frameHeight;
        // Across first, into one row of target width per source row, then down.
        for (int y = 0; y < sourceHeight; ++y)
        {
            // Steps by RowSpan(), because a source's rows may be padded beyond its width.
            const LICE_pixel* row =
                srcBits + static_cast<std::ptrdiff_t>(srcY0 + y) * src->RowSpan() + srcX0;
            for (int x = 0; x < sourceWidth; ++x)
                sourceRow[static_cast<std::size_t>(x)] = Premultiply(row[x]);
            for (int x = 0; x < frameWidth; ++x)
            {
                const Coverage& cell = across[static_cast<std::size_t>(x)];
                Premultiplied sum;
                for (std::size_t j = 0; j < cell.weights.size(); ++j)
                {
                    const Premultiplied& p = sourceRow[static_cast<std::size_t>(cell.first) + j];
                    for (int k = 0; k < 4; ++k)
                        sum.c[k] += p.c[k] * cell.weights[j];
                }
                rows[static_cast<std::size_t>(y) * frameWidth + x] = sum;
            }
        }
        for (int y = 0; y < frameHeight; ++y)
        {
            const Coverage& cell = down[static_cast<std::size_t>(y)];
            LICE_pixel* target =
                outBits + static_cast<std::ptrdiff_t>(outY0 + y) * out->RowSpan() + outX0;
            for (int x = 0; x < frameWidth; ++x)
            {
                Premultiplied sum;
                for (std::size_t j = 0; j < cell.weights.size(); ++j)
                {
                    // The weights now select source rows, so neighbouring entries of one column
                    // lie frameWidth apart.
                    const Premultiplied& p =
                        rows[(cell.first + j) * static_cast<std::size_t>(frameWidth) + x];
                    for (int k = 0; k < 4; ++k)
                        sum.c[k] += p.c[k] * cell.weights[j];
                }
                target[x] = Unpremultiply(sum);
            }
        }
    }
    return out;
}
