// The limiter's editor drawn at display scales: its size, a picture that reduces to the 1× one
// but is drawn at the scale rather than enlarged, and controls that answer the same logical
// positions and movements at every scale.
#include "TestLimiter.h"
#include "editor/IGraphics.h"
#include "editor/tests/PictureChecks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
IGraphics& EditorOf(TestLimiter& limiter)
{
    return *dynamic_cast<IGraphics*>(limiter.Editor());
}

// The editor's first paint at factor, as a window shows it.
std::vector<std::uint32_t> FirstPaint(double factor)
{
    TestLimiter limiter;
    IGraphics& editor = EditorOf(limiter);
    EXPECT_TRUE(editor.SetScaleFactor(factor));
    editor.OpenWindow(nullptr);
    IRectangle area;
    editor.CollectDirtyArea(area);
    editor.DrawArea(area);
    return PixelsOf(*editor.Surface());
}

const double kFactors[] = {1.0, 1.25, 1.5, 2.0, 3.0};

// The knobs' pictures and the value texts, in 1× pixels.
const IRectangle kKnobAreas[] = {{25, 26, 68, 69},
                                 {94, 26, 137, 69},
                                 {163, 26, 206, 69},
                                 {232, 26, 275, 69},
                                 {301, 26, 344, 69}};
const IRectangle kTextAreas[] = {
    {25, 70, 68, 90}, {94, 70, 137, 90}, {163, 70, 206, 90}, {301, 70, 344, 90}};
} // namespace

TEST(EditorScale, SizesFollowTheFactorAndOthersAreRefused)
{
    for (double f : kFactors)
    {
        SCOPED_TRACE(f);
        TestLimiter limiter;
        IGraphics& editor = EditorOf(limiter);
        ASSERT_TRUE(editor.SetScaleFactor(f));
        EXPECT_EQ(editor.ScaleFactor(), f);
        EXPECT_EQ(editor.WindowWidth(), std::lround(369 * f));
        EXPECT_EQ(editor.WindowHeight(), std::lround(100 * f));
        EXPECT_EQ(editor.Surface()->Width(), editor.WindowWidth());
        EXPECT_EQ(editor.Surface()->Height(), editor.WindowHeight());
        // The layout keeps its own size.
        EXPECT_EQ(editor.Width(), 369);
        EXPECT_EQ(editor.Height(), 100);
    }
    TestLimiter limiter;
    IGraphics& editor = EditorOf(limiter);
    ASSERT_TRUE(editor.SetScaleFactor(2.0));
    for (double bad : {0.0, 0.99, 4.01, -2.0, std::numeric_limits<double>::quiet_NaN(),
                       std::numeric_limits<double>::infinity()})
    {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(editor.SetScaleFactor(bad));
        EXPECT_EQ(editor.ScaleFactor(), 2.0);
        EXPECT_EQ(editor.WindowWidth(), 738);
    }
}

TEST(EditorScale, ReducedToOneTimesItIsCloseToTheOneTimesPicture)
{
    const std::vector<std::uint32_t> one = FirstPaint(1.0);
    for (double f : kFactors)
    {
        SCOPED_TRACE(f);
        const int w = static_cast<int>(std::lround(369 * f));
        const int h = static_cast<int>(std::lround(100 * f));
        const ReducedDifference d = CompareReduced(FirstPaint(f), w, h, one, 369, 100);
        const ReducedBound bound = ReducedBoundFor(f);
        EXPECT_LE(d.mean, bound.mean);
        EXPECT_LE(d.farShare, bound.farShare);
    }
}

TEST(EditorScale, TwoTimesIsDrawnNotEnlarged)
{
    const std::vector<std::uint32_t> two = FirstPaint(2.0);
    for (const IRectangle& area : kKnobPictures)
        EXPECT_GT(VaryingBlockShare(two, 738, area), kKnobVaryingShare) << area.left;
    for (const IRectangle& area : kValueTexts)
        EXPECT_GT(VaryingBlockShare(two, 738, area), kTextVaryingShare) << area.left;
}

TEST(EditorScale, LogicalPositionsAndDragsAreTheSameAtEveryScale)
{
    TestLimiter reference;
    IGraphics& one = EditorOf(reference);
    for (double f : kFactors)
    {
        SCOPED_TRACE(f);
        TestLimiter limiter;
        IGraphics& editor = EditorOf(limiter);
        ASSERT_TRUE(editor.SetScaleFactor(f));
        // Every logical pixel's physical cell maps back to it, and hit testing agrees with 1×.
        for (int x = 0; x < 369; ++x)
        {
            for (int p = editor.ToPhysical(x); p < editor.ToPhysical(x + 1); ++p)
                ASSERT_EQ(editor.ToLogical(p), x) << p;
        }
        for (int y = 0; y < 100; y += 3)
            for (int x = 0; x < 369; x += 3)
                ASSERT_EQ(editor.FindControl(x, y), one.FindControl(x, y)) << x << "," << y;

        // An upward drag of 43 logical pixels on Attack, made of physical moves of 1 pixel.
        const int startX = editor.ToPhysical(46);
        const int startY = editor.ToPhysical(60);
        editor.MouseDown(editor.ToLogical(startX), editor.ToLogical(startY), IMouseModifiers());
        const int distance = editor.ToPhysical(60) - editor.ToPhysical(17);
        for (int step = 1; step <= distance; ++step)
            editor.MouseDrag(editor.ToLogical(startX), editor.ToLogical(startY - step),
                             IMouseModifiers());
        editor.MouseUp(editor.ToLogical(startX), editor.ToLogical(startY - distance),
                       IMouseModifiers());
        TestLimiter at1x;
        IGraphics& plain = EditorOf(at1x);
        plain.MouseDown(46, 60, IMouseModifiers());
        plain.MouseDrag(46, 17, IMouseModifiers());
        plain.MouseUp(46, 17, IMouseModifiers());
        EXPECT_EQ(limiter.Param(ZarvoLimiter::kAttack)->Value(),
                  at1x.Param(ZarvoLimiter::kAttack)->Value());
    }
}

TEST(EditorScale, PicturesMadeForAScaleGoWithTheirLastEditor)
{
    const int before = IGraphics::CachedBitmapCount();
    {
        TestLimiter a;
        TestLimiter b;
        for (TestLimiter* limiter : {&a, &b})
        {
            IGraphics& editor = EditorOf(*limiter);
            editor.SetScaleFactor(1.25);
            editor.OpenWindow(nullptr);
            IRectangle area;
            editor.CollectDirtyArea(area);
            editor.DrawArea(area);
        }
        const int drawing = IGraphics::CachedBitmapCount();
        EXPECT_GT(drawing, before);
        EditorOf(a).ReleaseScaledPictures();
        EXPECT_EQ(IGraphics::CachedBitmapCount(), drawing); // b still draws at 1.25×
        EditorOf(b).SetScaleFactor(1.0);
        EXPECT_LT(IGraphics::CachedBitmapCount(), drawing);
    }
    // What stays is the drawn sizes the reductions were made from, loaded once.
    const int after = IGraphics::CachedBitmapCount();
    TestLimiter c;
    EditorOf(c).SetScaleFactor(1.25);
    EditorOf(c).OpenWindow(nullptr);
    IRectangle area;
    EditorOf(c).CollectDirtyArea(area);
    EditorOf(c).DrawArea(area);
    EXPECT_EQ(IGraphics::CachedBitmapCount(), after + 2); // background and knob strip at 1.25×
}
