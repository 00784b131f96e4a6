/*
 * Checks LICE_Blit and the two bitmap classes it works on. Expected recomputes a blend in floating
 * point, channel by channel, and the first test compares it with the blit over a grid of modes,
 * weights and alphas. A table of fixed results then pins the numbers down without that model. The
 * clipping test works backwards from each destination pixel to the source pixel it should show,
 * and the last test covers row layout and empty bitmaps. The tests share no state, so their order
 * doesn't matter.
 */
#include "editor/lice/LICE.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// Arguments come in memory order, blue first.
LICE_pixel Pixel(int b, int g, int r, int a)
{
    return static_cast<LICE_pixel>(b | (g << 8) | (r << 16) | (a << 24));
}

// Channel 0 is blue, 1 green, 2 red and 3 alpha.
int Channel(LICE_pixel p, int c)
{
    return static_cast<int>((p >> (8 * c)) & 0xff);
}

// Rounds towards minus infinity, where integer division would round towards zero: -1 gives -1, not
// 0. The differences d - s in Expected are often negative, so this decides the result.
int FloorDiv256(double v)
{
    return static_cast<int>(std::floor(v / 256.0));
}

// One pixel blended as the kit's rules state it, written out channel by channel.
LICE_pixel Expected(LICE_pixel dst, LICE_pixel src, float weight, int mode)
{
    if (weight <= 0.0f)
        return dst;
    // The weight becomes a count of 256ths: 0.25 gives 64, and anything from 1.0 up gives 256, so
    // 1.5 acts like 1.0.
    const int w256 = weight >= 1.0f ? 256 : static_cast<int>(std::trunc(weight * 256.0));
    // Source alpha scaled by the weight: 128 at weight 0.5 gives 64, while 1 at 0.5 already rounds
    // down to 0.
    const int a = FloorDiv256(Channel(src, 3) * w256);
    int out[4];
    for (int c = 0; c < 4; ++c)
    {
        const int s = Channel(src, c);
        const int d = Channel(dst, c);
        // Copy mixes alpha just like the colours. The other modes add a to the destination's
        // alpha, up to 255, and use a for the colours. In the last one, dodge, the divisor can't
        // reach 0: s and a of 255 give 254, leaving 2.
        if (mode == 0)
            out[c] = s + FloorDiv256((d - s) * (256.0 - w256));
        else if (c == 3)
            out[c] = std::min(255, d + a);
        else if (mode == 0x10000)
            out[c] = s + FloorDiv256((d - s) * (255.0 - a));
        else if (mode == 0x10001)
            out[c] = std::min(255, d + FloorDiv256(s * a));
        else
            out[c] = std::min(255, static_cast<int>(d * 256.0 / (256 - FloorDiv256(s * a))));
    }
    // The 0x10000 formula alone wouldn't keep the destination when a is 0: s = 1 and d = 9 give 1
    // + floor(8 * 255 / 256) = 8. Hence the separate rule.
    if (mode != 0 && a == 0)
        return dst;
    return Pixel(out[0], out[1], out[2], out[3]);
}

// Steps by RowSpan() but stops at Width(), so padding at the end of a row keeps its old value.
void Fill(LICE_IBitmap& bitmap, LICE_pixel value)
{
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.Bits()[y * bitmap.RowSpan() + x] = value;
}
} // namespace

TEST(Blit, ModesWeightsAndAlphaFollowTheFormulas)
{
    // Expected tells the modes apart by number (0, 0x10000, 0x10001, anything else is dodge), so
    // these constants must keep their values for it to pick the right formula.
    const int modes[] = {LICE_BLIT_MODE_COPY, LICE_BLIT_USE_ALPHA, LICE_BLIT_MODE_ADD,
                         LICE_BLIT_MODE_DODGE};
    const float weights[] = {0.0f, 0.25f, 0.5f, 1.0f, 1.5f};
    const int sourceAlphas[] = {0, 1, 128, 255};
    const LICE_pixel destinations[] = {Pixel(40, 150, 250, 60), Pixel(255, 0, 128, 255)};
    for (int mode : modes)
        for (float weight : weights)
            for (int alpha : sourceAlphas)
                for (LICE_pixel dstPixel : destinations)
                {
                    SCOPED_TRACE(testing::Message()
                                 << "mode " << std::hex << mode << std::dec << " weight " << weight
                                 << " alpha " << alpha << " dst " << std::hex << dstPixel);
                    const LICE_pixel srcPixel = Pixel(200, 100, 30, alpha);
                    // At width 3 the source rows are 3 pixels apart and the destination rows 4, so
                    // a blit that mixes up the two spans is caught.
                    LICE_MemBitmap src(3, 2);
                    LICE_SysBitmap dst(3, 2);
                    Fill(src, srcPixel);
                    Fill(dst, dstPixel);
                    LICE_Blit(&dst, &src, 0, 0, LICE_Rect{0, 0, 3, 2}, weight, mode);
                    const LICE_pixel expected = Expected(dstPixel, srcPixel, weight, mode);
                    // Looks at the last column of both rows, indices 2 and 6 in the destination.
                    for (int i = 0; i < 2; ++i)
                        EXPECT_EQ(dst.Bits()[i * dst.RowSpan() + 2], expected);
                }
}

TEST(Blit, KnownValues)
{
    struct Case
    {
        int mode;
        float weight;
        LICE_pixel src;
        LICE_pixel dst;
        LICE_pixel result;
    };
    // In the half-weight copy, green goes 100 + floor(-100 * 128 / 256) = 50 and red 255 +
    // floor(-77.5) = 177. In the last case the divisor is 256 - floor(128 * 255 / 256) = 129, so
    // 10 becomes 19, 100 becomes 198 and 200 would be 396, held at 255.
    const Case cases[] = {
        // Opaque source over anything: the source colour, alpha saturated.
        {0x10000, 1.0f, Pixel(1, 2, 3, 255), Pixel(9, 9, 9, 9), Pixel(1, 2, 3, 255)},
        // Transparent source: the destination unchanged.
        {0x10000, 1.0f, Pixel(1, 2, 3, 0), Pixel(9, 9, 9, 9), Pixel(9, 9, 9, 9)},
        // Copy ignores alpha; half weight mixes halfway (rounded down).
        {0, 1.0f, Pixel(1, 2, 3, 0), Pixel(9, 9, 9, 9), Pixel(1, 2, 3, 0)},
        {0, 0.5f, Pixel(0, 100, 255, 0), Pixel(255, 0, 100, 255), Pixel(127, 50, 177, 127)},
        // Add saturates.
        {0x10001, 1.0f, Pixel(255, 128, 0, 255), Pixel(200, 10, 5, 0), Pixel(255, 137, 5, 255)},
        // Dodging by black changes nothing but alpha; by white brightens.
        {0x10002, 1.0f, Pixel(0, 0, 0, 255), Pixel(10, 100, 200, 0), Pixel(10, 100, 200, 255)},
        {0x10002, 1.0f, Pixel(128, 128, 128, 255), Pixel(10, 100, 200, 0),
         Pixel(19, 198, 255, 255)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << std::hex << c.mode << " src " << c.src);
        LICE_MemBitmap src(1, 1);
        LICE_MemBitmap dst(1, 1);
        src.Bits()[0] = c.src;
        dst.Bits()[0] = c.dst;
        LICE_Blit(&dst, &src, 0, 0, LICE_Rect{0, 0, 1, 1}, c.weight, c.mode);
        EXPECT_EQ(dst.Bits()[0], c.result);
    }
}

TEST(Blit, ClipsToBothBitmaps)
{
    struct Case
    {
        const char* name;
        int dstX;
        int dstY;
        LICE_Rect srcRect;
    };
    // Clipping must not shift the picture. With the rect starting at (-2, -1) and drawn at (1, 1),
    // source pixel (0, 0) lands at (3, 2), not at (1, 1).
    const Case cases[] = {
        {"inside", 1, 1, {0, 0, 4, 4}},
        {"source rect sticks out left and top", 1, 1, {-2, -1, 3, 3}},
        {"source rect sticks out right and bottom", 0, 0, {2, 1, 9, 7}},
        {"past the destination's left and top", -2, -3, {0, 0, 4, 4}},
        {"past the destination's right and bottom", 4, 3, {0, 0, 4, 4}},
        {"both at once", -1, 4, {-1, 1, 6, 5}},
        {"entirely outside the destination", 6, 0, {0, 0, 4, 4}},
        {"entirely outside the source", 0, 0, {4, 0, 8, 4}},
        {"empty source rect", 0, 0, {2, 2, 2, 4}},
        {"inverted source rect", 0, 0, {3, 3, 1, 1}},
    };
    // Source pixels all have alpha 255, so this value can't be mistaken for a copied one.
    const LICE_pixel marker = Pixel(7, 7, 7, 7);
    LICE_MemBitmap src(4, 4);
    // Blue and green hold the pixel's own coordinates, so a copy that is off by one column or row
    // shows.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            src.Bits()[y * 4 + x] = Pixel(x, y, 100, 255);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LICE_SysBitmap dst(6, 5);
        Fill(dst, marker);
        // Copy at full weight reproduces source pixels exactly, so plain equality is enough below.
        LICE_Blit(&dst, &src, c.dstX, c.dstY, c.srcRect, 1.0f, 0);
        for (int y = 0; y < dst.Height(); ++y)
            for (int x = 0; x < dst.Width(); ++x)
            {
                const int sx = x - c.dstX + c.srcRect.left;
                const int sy = y - c.dstY + c.srcRect.top;
                // An empty or inverted rect satisfies this for no pixel, so the whole destination
                // must stay at the marker.
                const bool inRect = sx >= c.srcRect.left && sx < c.srcRect.right &&
                                    sy >= c.srcRect.top && sy < c.srcRect.bottom;
                const bool inSource = sx >= 0 && sx < 4 && sy >= 0 && sy < 4;
                const LICE_pixel expected = inRect && inSource ? src.Bits()[sy * 4 + sx] : marker;
                EXPECT_EQ(dst.Bits()[y * dst.RowSpan() + x], expected) << x << ", " << y;
            }
    }
}

TEST(Bitmaps, SizesAndLayout)
{
    LICE_SysBitmap surface(369, 100);
    EXPECT_EQ(surface.Width(), 369);
    EXPECT_EQ(surface.Height(), 100);
    EXPECT_EQ(surface.RowSpan(), 372);
    ASSERT_NE(surface.Bits(), nullptr);
    // Runs over RowSpan(), so the 3 padding pixels of each row must be zero too.
    for (int i = 0; i < surface.RowSpan() * surface.Height(); ++i)
        ASSERT_EQ(surface.Bits()[i], 0u);
#ifdef _WIN32
    EXPECT_NE(surface.DC(), nullptr);
#else
    EXPECT_EQ(surface.DC(), nullptr);
#endif

    LICE_MemBitmap picture(5, 3);
    EXPECT_EQ(picture.RowSpan(), 5);
    ASSERT_NE(picture.Bits(), nullptr);
    EXPECT_EQ(picture.Bits()[14], 0u);

    // One non-positive side empties the whole bitmap: the height of 4 given to noPicture reads
    // back as 0.
    LICE_SysBitmap noSurface(0, 10);
    LICE_MemBitmap noPicture(-1, 4);
    EXPECT_EQ(noSurface.Bits(), nullptr);
    EXPECT_EQ(noSurface.Width(), 0);
    EXPECT_EQ(noPicture.Bits(), nullptr);
    EXPECT_EQ(noPicture.Height(), 0);
    // Blits from or onto an empty bitmap, or without a bitmap, do nothing.
    LICE_Blit(&noSurface, &picture, 0, 0, LICE_Rect{0, 0, 5, 3}, 1.0f, 0);
    LICE_Blit(&surface, &noPicture, 0, 0, LICE_Rect{0, 0, 5, 3}, 1.0f, 0);
    LICE_Blit(nullptr, &picture, 0, 0, LICE_Rect{0, 0, 5, 3}, 1.0f, 0);
    EXPECT_EQ(surface.Bits()[0], 0u);
}
