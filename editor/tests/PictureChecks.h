#pragma once
// Checks of pictures of the limiter's editor, shared by the headless and the real-window tests:
// at a display scale, the picture reduced to the 1× size beside the 1× picture and the 2 × 2
// blocks of a 2× picture, which a pixel enlargement would fill with one colour each; with the
// reduction meter lit, its amber in the groove and nothing changed outside it. Pixels are
// 0xRRGGBB (the top byte is ignored), rows tightly packed.
#include "editor/IRectangle.h"
#include "editor/IReductionMeterScale.h"
#include "editor/lice/LICE.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <gtest/gtest.h>
#include <vector>

// The limiter's knob pictures and value texts, in 1× pixels.
inline const IRectangle kKnobPictures[] = {{25, 26, 68, 69},
                                           {94, 26, 137, 69},
                                           {163, 26, 206, 69},
                                           {232, 26, 275, 69},
                                           {301, 26, 344, 69}};
inline const IRectangle kValueTexts[] = {
    {25, 70, 68, 90}, {94, 70, 137, 90}, {163, 70, 206, 90}, {301, 70, 344, 90}};

// Reduced to 1× by area averaging, a scale's picture is the 1× picture up to the antialiasing
// of edges and glyphs and the rounding of places to whole pixels. Each reduced pixel is compared
// with the closest of the 1× pixel and its eight neighbours, so a place rounded by up to one
// pixel counts as right; the mean of those differences per channel (0 to 255) and the share of
// pixels more than a quarter of the range apart stay within the bounds of the factor. Between the
// drawn sizes (1.25×, 2.7×) the picture is reduced twice on the way and its thin strokes blur
// more.
// For comparison: the whole 1× picture moved by 2 pixels gives 4.0 and 1.8 %, by 3 pixels 6.6
// and 3.9 %.
struct ReducedBound
{
    double mean;
    double farShare;
};
inline ReducedBound ReducedBoundFor(double factor)
{
    if (factor == 1.0)
        return {0.0, 0.0};
    if (factor == 1.5)
        return {4.0, 0.005};
    if (factor == 2.0 || factor == 3.0)
        return {2.0, 0.004};
    return {6.0, 0.015};
}

// In a 2× picture drawn at its size, at least these shares of the 2 × 2 blocks hold differing
// pixels (an enlargement has none).
constexpr double kKnobVaryingShare = 0.2;
constexpr double kTextVaryingShare = 0.05;

struct ReducedDifference
{
    double mean;     // mean absolute difference per channel (0 to 255)
    double farShare; // share of pixels with a channel more than 64 apart
};

// big (bigWidth × bigHeight) reduced to small's size by area averaging, against small.
inline ReducedDifference CompareReduced(const std::vector<std::uint32_t>& big, int bigWidth,
                                        int bigHeight, const std::vector<std::uint32_t>& small,
                                        int width, int height)
{
    LICE_MemBitmap source(bigWidth, bigHeight);
    for (int i = 0; i < bigWidth * bigHeight; ++i)
        source.Bits()[i] = big[static_cast<std::size_t>(i)] | 0xFF000000u;
    const std::unique_ptr<LICE_MemBitmap> reduced =
        LICE_ResampleFrames(&source, 1, false, width, height);
    const auto channelDifferences = [](std::uint32_t a, std::uint32_t b, int& largest)
    {
        int sum = 0;
        largest = 0;
        for (int k = 0; k < 3; ++k)
        {
            const int diff = std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) -
                                      static_cast<int>((b >> (8 * k)) & 0xFF));
            sum += diff;
            largest = std::max(largest, diff);
        }
        return sum;
    };
    ReducedDifference d{0.0, 0.0};
    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            const std::uint32_t a = reduced->Bits()[y * width + x];
            int best = 3 * 255 + 1;
            int bestLargest = 255;
            for (int ny = std::max(0, y - 1); ny <= std::min(height - 1, y + 1); ++ny)
            {
                for (int nx = std::max(0, x - 1); nx <= std::min(width - 1, x + 1); ++nx)
                {
                    int largest = 0;
                    const int sum = channelDifferences(
                        a, small[static_cast<std::size_t>(ny) * width + nx], largest);
                    if (sum < best)
                    {
                        best = sum;
                        bestLargest = largest;
                    }
                }
            }
            d.mean += best;
            if (bestLargest > 64)
                d.farShare += 1.0;
        }
    }
    d.mean /= 3.0 * width * height;
    d.farShare /= static_cast<double>(width) * height;
    return d;
}

// The share of the 2 × 2 blocks of a 2× picture inside area (1× pixels) whose four pixels are not
// all alike.
inline double VaryingBlockShare(const std::vector<std::uint32_t>& pixels, int width,
                                const IRectangle& area)
{
    int varying = 0;
    int blocks = 0;
    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int x = area.left; x < area.right; ++x)
        {
            const auto at = [&](int dx, int dy) {
                return pixels[static_cast<std::size_t>(2 * y + dy) * width + 2 * x + dx] &
                       0xFFFFFFu;
            };
            const std::uint32_t first = at(0, 0);
            varying += (at(1, 0) != first || at(0, 1) != first || at(1, 1) != first) ? 1 : 0;
            ++blocks;
        }
    }
    return blocks > 0 ? static_cast<double>(varying) / blocks : 0.0;
}

// A bitmap's pixels as 0xRRGGBB, rows packed.
inline std::vector<std::uint32_t> PixelsOf(LICE_IBitmap& bitmap)
{
    std::vector<std::uint32_t> out;
    out.reserve(static_cast<std::size_t>(bitmap.Width()) * bitmap.Height());
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            out.push_back(bitmap.Bits()[y * bitmap.RowSpan() + x] & 0xFFFFFFu);
    return out;
}

// Both checks of a picture drawn at 2× (738 × 200) against the 1× one.
inline void ExpectDrawnAtTwo(const std::vector<std::uint32_t>& two,
                             const std::vector<std::uint32_t>& one)
{
    const ReducedDifference d = CompareReduced(two, 738, 200, one, 369, 100);
    EXPECT_LE(d.mean, ReducedBoundFor(2.0).mean);
    EXPECT_LE(d.farShare, ReducedBoundFor(2.0).farShare);
    for (const IRectangle& area : kKnobPictures)
        EXPECT_GT(VaryingBlockShare(two, 738, area), kKnobVaryingShare) << area.left;
    for (const IRectangle& area : kValueTexts)
        EXPECT_GT(VaryingBlockShare(two, 738, area), kTextVaryingShare) << area.left;
}

// A picture of the editor at any window size of its aspect ratio (width × height), reduced to 1×,
// against the 1× picture, within the bounds of its factor.
inline void ExpectReducesToOne(const std::vector<std::uint32_t>& shown, int width, int height,
                               const std::vector<std::uint32_t>& one)
{
    ASSERT_EQ(shown.size(), static_cast<std::size_t>(width) * height);
    const ReducedDifference d = CompareReduced(shown, width, height, one, 369, 100);
    const ReducedBound bound = ReducedBoundFor(width / 369.0);
    EXPECT_LE(d.mean, bound.mean);
    EXPECT_LE(d.farShare, bound.farShare);
}

// The pixels of the meter's amber inside its groove, in a picture of the editor at a whole
// scale (width: the picture's).
inline int AmberInGroove(const std::vector<std::uint32_t>& pixels, int width, int scale)
{
    const IRectangle groove = IReductionMeterScale::Groove();
    int amber = 0;
    for (int y = groove.top * scale; y < groove.bottom * scale; ++y)
    {
        for (int x = groove.left * scale; x < groove.right * scale; ++x)
        {
            const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
            amber += ((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 120 && (p & 0xFF) < 140;
        }
    }
    return amber;
}

// The pixels outside the meter that differ between two 1× pictures of the editor.
inline int ChangedOutsideMeter(const std::vector<std::uint32_t>& a,
                               const std::vector<std::uint32_t>& b)
{
    const IRectangle meter = IReductionMeterScale::Area();
    int changed = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 369; ++x)
        {
            const std::size_t i = static_cast<std::size_t>(y) * 369 + x;
            changed += !meter.Contains(x, y) && (a[i] & 0xFFFFFFu) != (b[i] & 0xFFFFFFu);
        }
    return changed;
}

// A 1× picture after loud audio (about 12 dB of reduction) against the one before it: amber along
// 58 % or more of the groove but not all of it, and nothing changed outside the meter.
inline void ExpectMeterLitAtTwelveDb(const std::vector<std::uint32_t>& lit,
                                     const std::vector<std::uint32_t>& atRest)
{
    const IRectangle groove = IReductionMeterScale::Groove();
    const int all = groove.Width() * groove.Height();
    const int amber = AmberInGroove(lit, 369, 1);
    EXPECT_GT(amber, all * 58 / 100);
    EXPECT_LT(amber, all);
    EXPECT_EQ(ChangedOutsideMeter(lit, atRest), 0);
}
