// The limiter's editor as its constructor builds it: size, pictures, controls and what they
// show before anything has moved.
#include "TestLimiter.h"
#include "editor/IBitmapControl.h"
#include "editor/ICeilingControl.h"
#include "editor/IGraphics.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/IReductionMeterControl.h"
#include "editor/IResizeGripControl.h"
#include "editor/lice/LICE.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
// Fetches the editor the limiter's constructor attached, as its concrete type. The reference is
// good only while the limiter lives. The check is an EXPECT because ASSERT can't be used in a
// function that returns a value.
IGraphics& EditorOf(TestLimiter& limiter)
{
    auto* editor = dynamic_cast<IGraphics*>(limiter.Editor());
    EXPECT_NE(editor, nullptr);
    return *editor;
}
} // namespace

TEST(EditorLayout, BackgroundFiveKnobsTheMeterTheGripAndTheCeilingInDrawingOrder)
{
    TestLimiter limiter;
    IGraphics& editor = EditorOf(limiter);
    EXPECT_EQ(editor.Width(), 369);
    EXPECT_EQ(editor.Height(), 100);
    EXPECT_EQ(editor.FrameRate(), 25);
    ASSERT_EQ(editor.ControlCount(), 10);

    auto* background = dynamic_cast<IBitmapControl*>(editor.GetControl(0));
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->DrawArea(), IRectangle(0, 0, 369, 100));
    EXPECT_EQ(background->ParamIdx(), -1);
    EXPECT_EQ(background->Blend().method, IBlend::kBlendCopy);

    const struct
    {
        int param;
        IRectangle area;
        const char* label;
        int frame;
        const char* text;
    } knobs[] = {
        {ZarvoLimiter::kAttack, {25, 26, 68, 90}, "ms", 14, "10.0 ms"},
        {ZarvoLimiter::kRelease, {94, 26, 137, 90}, "ms", 14, "10.0 ms"},
        {ZarvoLimiter::kThreshold, {163, 26, 206, 90}, "dB", 43, "0.0 dB"},
        {ZarvoLimiter::kSoftness, {232, 26, 275, 69}, nullptr, 31, nullptr},
        {ZarvoLimiter::kMakeupGain, {301, 26, 344, 90}, "dB", 1, "0.0 dB"},
    };
    for (int i = 0; i < 5; ++i)
    {
        const auto& k = knobs[i];
        SCOPED_TRACE(k.param);
        IControl* control = editor.GetControl(i + 1);
        EXPECT_EQ(control->ParamIdx(), k.param);
        EXPECT_EQ(control->DrawArea(), k.area);
        EXPECT_EQ(control->DefaultValue(), control->Value()); // the first value is the default
        if (k.text == nullptr)
        {
            auto* plain = dynamic_cast<IKnobMultiControl*>(control);
            ASSERT_NE(plain, nullptr);
            EXPECT_EQ(plain->Frame(), k.frame);
            EXPECT_EQ(plain->Strip().frameCount, 43);
            continue;
        }
        auto* knob = dynamic_cast<IKnobMultiControlText*>(control);
        ASSERT_NE(knob, nullptr);
        EXPECT_EQ(knob->Frame(), k.frame);
        EXPECT_EQ(knob->ValueText(), k.text);
        EXPECT_EQ(knob->Label(), k.label);
        EXPECT_EQ(knob->KnobArea(), IRectangle(k.area.left, 26, k.area.left + 43, 69));
        EXPECT_EQ(knob->TextArea(), IRectangle(k.area.left, 70, k.area.right, 90));
        const ITextStyle& style = knob->TextStyle();
        EXPECT_STREQ(style.face, "Verdana");
        EXPECT_EQ(style.size, 10);
        EXPECT_EQ(style.style, ITextStyle::kStyleBold);
        EXPECT_EQ(style.align, ITextStyle::kAlignCenter);
        EXPECT_EQ(style.colour, IColorArgb::Black());
        EXPECT_EQ(style.entryBackground, IColorArgb::White());
        EXPECT_EQ(style.entryText, IColorArgb::Black());
    }
    // Between the Attack and Release knobs only the background answers.
    EXPECT_EQ(editor.FindControl(80, 50), 0);

    // The reduction meter in the header band: no parameter, no mouse.
    auto* meter = dynamic_cast<IReductionMeterControl*>(editor.GetControl(6));
    ASSERT_NE(meter, nullptr);
    EXPECT_EQ(meter->DrawArea(), IRectangle(90, 1, 282, 12));
    EXPECT_EQ(meter->ParamIdx(), -1);
    EXPECT_EQ(editor.FindControl(150, 5), 0);

    // Then the resize grip in the bottom-right corner, clear of the Makeup Gain knob's text.
    auto* grip = dynamic_cast<IResizeGripControl*>(editor.GetControl(7));
    ASSERT_NE(grip, nullptr);
    EXPECT_EQ(grip->ParamIdx(), -1);
    EXPECT_EQ(editor.FindControl(368, 99), 7);
    EXPECT_EQ(editor.FindControl(354, 95), 0);
    EXPECT_FALSE(grip->DrawArea().Meets(editor.GetControl(5)->DrawArea()));

    // Last, the ceiling right of the meter: the mode with the level as its auxiliary, and the
    // level's handle over it, which takes the mouse only while the ceiling is on.
    auto* ceiling = dynamic_cast<ICeilingControl*>(editor.GetControl(8));
    ASSERT_NE(ceiling, nullptr);
    EXPECT_EQ(ceiling->DrawArea(), IRectangle(281, 0, 369, 12));
    EXPECT_EQ(ceiling->ParamIdx(), ZarvoLimiter::kCeilingMode);
    ASSERT_EQ(ceiling->AuxParamCount(), 1);
    EXPECT_EQ(ceiling->AuxParamIdx(0), ZarvoLimiter::kCeiling);
    EXPECT_EQ(ceiling->ShownText(), "CEILING OFF");
    auto* level = dynamic_cast<ICeilingLevelControl*>(editor.GetControl(9));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->ParamIdx(), ZarvoLimiter::kCeiling);
    EXPECT_EQ(editor.FindControl(350, 6), 8);
    // As process applies host changes of both.
    editor.SetControlsFromParam(ZarvoLimiter::kCeilingMode, 2.0, false);
    editor.SetControlsFromParam(ZarvoLimiter::kCeiling, -3.5, false);
    EXPECT_EQ(ceiling->ShownText(), "TP -3.5 dB");
    EXPECT_EQ(editor.FindControl(350, 6), 9);
    EXPECT_EQ(editor.FindControl(300, 6), 8);
}

TEST(EditorLayout, PicturesComeFromTheModulesResources)
{
    TestLimiter limiter;
    IGraphics& editor = EditorOf(limiter);
    auto* background = dynamic_cast<IBitmapControl*>(editor.GetControl(0));
    ASSERT_NE(background, nullptr);
    ASSERT_NE(background->Strip().bitmap, nullptr);
    EXPECT_EQ(background->Strip().width, 369);
    EXPECT_EQ(background->Strip().height, 100);
    auto* knob = dynamic_cast<IKnobMultiControl*>(editor.GetControl(4));
    ASSERT_NE(knob, nullptr);
    ASSERT_NE(knob->Strip().bitmap, nullptr);
    EXPECT_EQ(knob->Strip().width, 43);
    // 1849 is 43 × 43: the strip stacks 43 square frames vertically.
    EXPECT_EQ(knob->Strip().height, 1849);

    // A full pass draws the whole picture and copies it.
    IRectangle area;
    // A new editor is dirty all over. Drawing the collected area must leave nothing dirty, so the
    // second collection reports false.
    ASSERT_TRUE(editor.CollectDirtyArea(area));
    EXPECT_EQ(area, IRectangle(0, 0, 369, 100));
    EXPECT_TRUE(editor.DrawArea(area));
    area = IRectangle();
    EXPECT_FALSE(editor.CollectDirtyArea(area));
    // The surface now holds the background's pixels outside the knobs.
    LICE_IBitmap* surface = editor.Surface();
    LICE_IBitmap* picture = background->Strip().bitmap;
    ASSERT_EQ(surface->Width(), 369);
    // Compares pixel (5, 5), which lies left of and above the first knob at (25, 26). Each bitmap
    // is indexed with its own row span, since a row in memory may be longer than the visible
    // width.
    EXPECT_EQ(surface->Bits()[5 * surface->RowSpan() + 5],
              picture->Bits()[5 * picture->RowSpan() + 5]);
}

TEST(EditorLayout, HostAutomationReachesTheKnobs)
{
    TestLimiter limiter;
    IGraphics& editor = EditorOf(limiter);
    IRectangle area;
    // Draws away the initial dirt first; otherwise the area collected after the change would be
    // the whole window instead of one knob.
    editor.CollectDirtyArea(area);
    editor.DrawArea(area);
    // As process applies a host change: the normalised value goes to the bound knob.
    limiter.Param(ZarvoLimiter::kMakeupGain)->SetFromNormalized(0.5);
    // The parameter and the knob are set separately, in the order the host path uses.
    editor.SetControlsFromParam(ZarvoLimiter::kMakeupGain, 0.5, true);
    area = IRectangle();
    ASSERT_TRUE(editor.CollectDirtyArea(area));
    EXPECT_EQ(area, IRectangle(301, 26, 344, 90));
    auto* knob = dynamic_cast<IKnobMultiControlText*>(editor.GetControl(5));
    ASSERT_NE(knob, nullptr);
    // Half the travel is 1 + 0.5 × 42 = frame 22, while the value is 10 dB rather than 20, because
    // this parameter's scale is curved as well.
    EXPECT_EQ(knob->Frame(), 22);
    EXPECT_EQ(knob->ValueText(), "10.0 dB");
    // A preset restores plain values through the same path.
    ASSERT_TRUE(limiter.LoadPreset(1));
    // The test makes no editor call after loading the preset, so LoadPreset itself has to move the
    // knobs. Attack started at frame 14 with 10.0 ms, so frame 1 and 0.0 ms can only come from the
    // preset.
    auto* attack = dynamic_cast<IKnobMultiControlText*>(editor.GetControl(1));
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(attack->Frame(), 1);
    EXPECT_EQ(attack->ValueText(), "0.0 ms");
}
