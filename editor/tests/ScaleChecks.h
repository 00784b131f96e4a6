#pragma once
// Checks of the editor drawn at a display scale, shared by the headless and the real-window
// tests: the picture reduced to the 1× size beside the 1× picture, and the 2 × 2 blocks of a 2×
// picture, which a pixel enlargement would fill with one colour each. Pixels are 0xRRGGBB (the
// top byte is ignored), rows tightly packed.
#include "editor/IRectangle.h"
#include "editor/lice/LICE.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

// The limiter's knob pictures and value texts, in 1× pixels.
inline const IRectangle kKnobPictures[] = {{25, 26, 68, 69},
                                           {94, 26, 137, 69},
                                           {163, 26, 206, 69},
                                           {232, 26, 275, 69},
                                           {301, 26, 344, 69}};
inline const IRectangle kValueTexts[] = {
    {25, 70, 68, 90}, {94, 70, 137, 90}, {163, 70, 206, 90}, {301, 70, 344, 90}};

// Reduced to 1× by area averaging, a scale's picture is the 1× picture give or take the
// antialiasing of edges and glyphs: at most this mean difference per channel, and fewer than
// this share of pixels off by more than a quarter of the range.
constexpr double kReducedMeanBound = 6.0;
constexpr double kReducedFarShareBound = 0.03;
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
    ReducedDifference d{0.0, 0.0};
    for (int i = 0; i < width * height; ++i)
    {
        const std::uint32_t a = reduced->Bits()[i];
        const std::uint32_t b = small[static_cast<std::size_t>(i)];
        int largest = 0;
        for (int k = 0; k < 3; ++k)
        {
            const int diff = std::abs(static_cast<int>((a >> (8 * k)) & 0xFF) -
                                      static_cast<int>((b >> (8 * k)) & 0xFF));
            d.mean += diff;
            largest = std::max(largest, diff);
        }
        if (largest > 64)
            d.farShare += 1.0;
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
