// The editor core without a window: rectangles, bitmap drawing, the draw pass, dispatch of mouse
// and key events, prompts and the caches.
#include "editor/IBitmapControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/tests/EditorFixture.h"

#include <gtest/gtest.h>

namespace
{
IMouseModifiers Left()
{
    IMouseModifiers mods;
    mods.left = true;
    return mods;
}

IMouseModifiers Right()
{
    IMouseModifiers mods;
    mods.right = true;
    return mods;
}

// An editor of 100 × 60 with the test background and two probes: index 1 over (10, 10, 30, 30)
// bound to "Gain", index 2 over (50, 10, 70, 30) without a parameter.
struct ProbedEditor
{
    ProbedEditor()
    {
        editor.AddBackground(kTestBackgroundId, "bg.png");
        bound = new ProbeControl(&plug, IRectangle(10, 10, 30, 30), 0);
        unbound = new ProbeControl(&plug, IRectangle(50, 10, 70, 30));
        editor.AddControl(std::unique_ptr<IControl>(bound));
        editor.AddControl(std::unique_ptr<IControl>(unbound));
        editor.PrepareDrawing();
    }
    EditorTestPlug plug;
    TestEditor editor{plug};
    ProbeControl* bound;
    ProbeControl* unbound;
};
} // namespace

TEST(Rectangle, EdgesMeetsClipAndUnion)
{
    const IRectangle a(10, 10, 20, 20);
    EXPECT_TRUE(a.Contains(10, 10));
    EXPECT_FALSE(a.Contains(20, 15)); // right edge
    EXPECT_FALSE(a.Contains(15, 20)); // bottom edge
    EXPECT_FALSE(IRectangle().Contains(0, 0));

    // b touches a's right edge from outside: a meets b, b doesn't meet a.
    const IRectangle b(20, 10, 30, 20);
    EXPECT_TRUE(a.Meets(b));
    EXPECT_FALSE(b.Meets(a));
    EXPECT_FALSE(a.Meets(IRectangle()));
    EXPECT_FALSE(a.Meets(IRectangle(21, 10, 30, 20)));

    EXPECT_EQ(a.Clip(IRectangle(15, 0, 40, 18)), IRectangle(15, 10, 20, 18));
    EXPECT_EQ(a.Union(IRectangle(0, 15, 12, 40)), IRectangle(0, 10, 20, 40));
    EXPECT_EQ(IRectangle().Union(a), a);
    EXPECT_EQ(a.Union(IRectangle()), a);
    // Only all four sides 0 make an empty rectangle.
    EXPECT_FALSE(IRectangle(0, 0, 0, 1).Empty());
}

TEST(Graphics, StripFramesAreDrawnFromTheirOffsets)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    editor.PrepareDrawing();
    const IBitmapStrip strip = editor.LoadBitmapStrip(kTestStripId, "strip.png", 43);
    ASSERT_EQ(strip.height, 1849);
    const IRectangle area(0, 0, 43, 43);
    // Drawing is clipped to the area of the pass under way: one pass over everything sets it.
    editor.AddControl(std::make_unique<ProbeControl>(&plug, IRectangle(0, 0, 100, 60)));
    editor.DrawArea(IRectangle(0, 0, 100, 60));
    const IBlend copy(IBlend::kBlendCopy, 1.0f);
    for (int frame : {1, 2, 22, 43})
    {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(editor.DrawBitmapStrip(strip, area, frame, &copy));
        // Frame f's first row is row 43 × (f − 1) of the strip; frame 43 starts at y = 1806.
        EXPECT_EQ(editor.Pixel(0, 0) & 0xFFu, static_cast<unsigned>(frame));
        EXPECT_EQ(editor.Pixel(42, 42) & 0xFFu, static_cast<unsigned>(frame));
    }
    // A one-frame strip draws from (0, 0) whatever the frame.
    IBitmapStrip single = strip;
    single.frameCount = 1;
    EXPECT_TRUE(editor.DrawBitmapStrip(single, area, 43, &copy));
    EXPECT_EQ(editor.Pixel(0, 0) & 0xFFu, 1u);
}

TEST(Graphics, BitmapsAreClippedToTheDrawArea)
{
    ProbedEditor e;
    const IBitmapStrip strip = e.editor.LoadBitmapStrip(kTestStripId, "strip.png", 43);
    e.editor.DrawArea(IRectangle(0, 0, 100, 60)); // background everywhere
    e.editor.DrawArea(IRectangle(0, 0, 20, 20));  // the draw area stays (0, 0, 20, 20)
    const IBlend copy(IBlend::kBlendCopy, 1.0f);
    EXPECT_TRUE(e.editor.DrawBitmapStrip(strip, IRectangle(10, 10, 53, 53), 5, &copy));
    EXPECT_EQ(e.editor.Pixel(10, 10) & 0xFFu, 5u);  // inside both
    EXPECT_EQ(e.editor.Pixel(25, 25), 0xFF404040u); // outside the draw area: untouched
    // Clipped at its top left, the source moves on by as much: drawn from (sourceX, sourceY)
    // = (0, 40) into an area 10 pixels above the draw area, row 0 comes from source row 50,
    // which is in frame 2.
    EXPECT_TRUE(e.editor.DrawBitmap(strip, IRectangle(-3, -10, 40, 33), 0, 40, &copy));
    EXPECT_EQ(e.editor.Pixel(0, 0) & 0xFFu, 2u);
    EXPECT_EQ(e.editor.Pixel(19, 19) & 0xFFu, 2u);
    EXPECT_TRUE(e.editor.DrawBitmapStrip(strip, IRectangle(10, 10, 53, 53), 5, &copy));
    // An area that doesn't meet the draw area draws nothing and still succeeds.
    EXPECT_TRUE(e.editor.DrawBitmapStrip(strip, IRectangle(40, 40, 83, 83), 7, &copy));
    EXPECT_EQ(e.editor.Pixel(19, 19) & 0xFFu, 5u);
}

TEST(Graphics, EmptyTextDrawsNothingAndSucceeds)
{
    ProbedEditor e;
    ITextStyle style;
    EXPECT_TRUE(e.editor.DrawStyledText(style, "", IRectangle(0, 0, 50, 20)));
    EXPECT_TRUE(e.editor.DrawStyledText(style, nullptr, IRectangle(0, 0, 50, 20)));
    IRectangle area(5, 5, 50, 20);
    EXPECT_TRUE(e.editor.MeasureText(style, "", area));
    EXPECT_EQ(area, IRectangle(5, 5, 50, 20));
    EXPECT_EQ(style.cachedFont, nullptr); // no font was needed
}

TEST(Graphics, MeasuringFitsTheAreaToTheText)
{
    ProbedEditor e;
    ITextStyle style;
    style.align = ITextStyle::kAlignNear;
    IRectangle measured(10, 5, 90, 40);
    ASSERT_TRUE(e.editor.MeasureText(style, "10.0 ms", measured));
    const int w = measured.Width();
    const int h = measured.Height();
    ASSERT_GT(w, 0);
    ASSERT_GT(h, 0);
    // The left edge each alignment gives, before the text's own part (none, half or all of w)
    // is taken off. The centre's middle is halved in single precision: 16777219 becomes
    // 16777220 as a float, so the middle is 8388610, not 8388609.
    const struct
    {
        int align;
        IRectangle area;
        int left;
    } cases[] = {
        {ITextStyle::kAlignNear, {10, 5, 90, 40}, 10},
        {ITextStyle::kAlignCenter, {10, 5, 90, 40}, 50},
        {ITextStyle::kAlignCenter, {10, 5, 91, 40}, 50},
        {ITextStyle::kAlignCenter, {-31, 5, 0, 40}, -15},
        {ITextStyle::kAlignCenter, {0, 5, 16777219, 40}, 8388610},
        {ITextStyle::kAlignFar, {10, 5, 90, 40}, 90},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.left);
        style.align = c.align;
        IRectangle area = c.area;
        ASSERT_TRUE(e.editor.MeasureText(style, "10.0 ms", area));
        const int part = c.align == ITextStyle::kAlignNear     ? 0
                         : c.align == ITextStyle::kAlignCenter ? w / 2
                                                               : w;
        EXPECT_EQ(area, IRectangle(c.left - part, 5, c.left - part + w, 5 + h));
    }
}

TEST(Graphics, FontsAreSharedBySizeOrientationStyleAndFaceNotQuality)
{
    ProbedEditor e;
    ITextStyle base;
    LICE_CachedFont* font = e.editor.FindFont(base);
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(base.cachedFont, font);
    const struct
    {
        const char* name;
        void (*change)(ITextStyle&);
        bool shared;
    } cases[] = {
        {"same", [](ITextStyle&) {}, true},
        {"quality", [](ITextStyle& s) { s.quality = ITextStyle::kQualityAntiAliased; }, true},
        {"colour and alignment",
         [](ITextStyle& s)
         {
             s.colour = IColorArgb(128, 1, 2, 3);
             s.align = 2;
         },
         true},
        {"size", [](ITextStyle& s) { s.size = 13; }, false},
        {"orientation", [](ITextStyle& s) { s.orientation = 90; }, false},
        {"style", [](ITextStyle& s) { s.style = ITextStyle::kStyleBold; }, false},
        {"face", [](ITextStyle& s) { s.SetFace("Verdana Pro"); }, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        ITextStyle style;
        c.change(style);
        LICE_CachedFont* found = e.editor.FindFont(style);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found == font, c.shared);
    }
}

TEST(Graphics, DrawPassDrawsWhatMeetsTheAreaAndCarriesPendingRedraws)
{
    ProbedEditor e;
    IRectangle area;
    ASSERT_TRUE(e.editor.CollectDirtyArea(area)); // everything starts dirty
    EXPECT_EQ(area, IRectangle(0, 0, 100, 60));
    e.editor.DrawArea(area);
    EXPECT_EQ(e.bound->draws, 1);
    area = IRectangle();
    EXPECT_FALSE(e.editor.CollectDirtyArea(area)); // idle: nothing to draw
    EXPECT_TRUE(area.Empty());

    // An update area whose right edge is the bound probe's left edge still draws it; the other
    // probe lies outside.
    e.editor.DrawArea(IRectangle(0, 0, 10, 10));
    EXPECT_EQ(e.bound->draws, 2);
    EXPECT_EQ(e.unbound->draws, 1);
    EXPECT_EQ(e.editor.CopiedAreas().back(), IRectangle(0, 0, 10, 10));

    // A value change is drawn in two passes; marked dirty alone, in one. Hidden: never drawn.
    e.editor.SetControlsFromParam(0, 7.5, false); // first value: becomes the default, clean
    EXPECT_FALSE(e.bound->IsDirty());
    EXPECT_DOUBLE_EQ(e.bound->DefaultValue(), 0.75);
    e.editor.SetControlsFromParam(0, 0.25, true);
    e.unbound->MarkDirty(false);
    for (int pass = 0; pass < 3; ++pass)
    {
        area = IRectangle();
        if (e.editor.CollectDirtyArea(area))
            e.editor.DrawArea(area);
    }
    EXPECT_EQ(e.bound->draws, 4);
    EXPECT_EQ(e.unbound->draws, 2);
    e.unbound->SetHidden(true);
    e.editor.DrawArea(IRectangle(0, 0, 100, 60));
    EXPECT_EQ(e.unbound->draws, 2);
}

TEST(Graphics, NonStrictPassDrawsEachDirtyControlWithWhatItMeets)
{
    ProbedEditor e;
    e.editor.SetStrictDrawing(false);
    e.editor.DrawArea(IRectangle(0, 0, 100, 60)); // background dirty: all drawn, all clean
    EXPECT_EQ(e.bound->draws, 1);
    EXPECT_EQ(e.unbound->draws, 1);
    e.bound->MarkDirty(false);
    e.editor.DrawArea(e.bound->DrawArea());
    EXPECT_EQ(e.bound->draws, 2);
    EXPECT_EQ(e.unbound->draws, 1);
    EXPECT_FALSE(e.bound->IsDirty());
}

TEST(Graphics, WithoutControlsNothingIsCopied)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    editor.PrepareDrawing();
    EXPECT_TRUE(editor.DrawArea(IRectangle(0, 0, 10, 10)));
    EXPECT_TRUE(editor.CopiedAreas().empty());
}

TEST(Graphics, PressAndReleaseTellTheHostAroundTheControl)
{
    ProbedEditor e;
    e.editor.MouseDown(15, 15, Left());
    EXPECT_EQ(e.editor.MouseCapture(), 1);
    EXPECT_EQ(e.editor.LastMouseX(), 15);
    e.editor.MouseUp(90, 50, Left()); // released elsewhere: still the captured control
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"begin 0", "end 0"}));
    EXPECT_EQ(e.bound->events, (std::vector<std::string>{"down", "up"}));
    EXPECT_EQ(e.editor.MouseCapture(), -1);

    // A mouse-up without capture ends the edit of the control under the pointer.
    e.plug.log.clear();
    e.editor.MouseUp(20, 20, Left());
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"end 0"}));
    // Nothing under the pointer and no capture: nothing at all.
    EditorTestPlug plug;
    TestEditor bare(plug);
    bare.MouseDown(5, 5, Left());
    bare.MouseUp(5, 5, Left());
    EXPECT_TRUE(plug.log.empty());
}

// A second button pressed (or double-clicked) while a bound control holds the mouse takes the
// capture, so that the first button's release goes to whatever lies under the pointer then: the
// held control's edit ends at the second press.
TEST(Graphics, ASecondPressEndsTheEditOfTheControlHoldingTheMouse)
{
    ProbedEditor e;
    e.editor.MouseDown(15, 15, Left());
    IMouseModifiers both = Left();
    both.right = true;
    e.editor.MouseDown(55, 15, both); // the unbound control
    e.editor.MouseUp(55, 15, Left());
    e.editor.MouseUp(90, 50, IMouseModifiers{}); // the background
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"begin 0", "end 0"}));

    // The same for the press of a double click while another button holds the knob.
    e.plug.log.clear();
    e.editor.MouseDown(15, 15, IMouseModifiers{}); // the middle button
    e.editor.MouseDoubleClick(55, 15, Left());
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"begin 0", "end 0"}));
}

TEST(Graphics, RightClickOnABoundControlOpensTheHostMenuOnly)
{
    ProbedEditor e;
    e.editor.MouseDown(12, 14, Right());
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"menu 0"}));
    EXPECT_EQ(e.plug.menuX, 12);
    EXPECT_EQ(e.plug.menuY, 14);
    EXPECT_TRUE(e.bound->events.empty());
    EXPECT_EQ(e.editor.MouseCapture(), -1);

    // Without a parameter the control gets the click itself.
    e.editor.MouseDown(55, 15, Right());
    EXPECT_EQ(e.unbound->events, (std::vector<std::string>{"right down"}));
    EXPECT_EQ(e.plug.log.size(), 1u);
}

TEST(Graphics, HitSearchTakesTheTopmostVisibleUngrayedControl)
{
    ProbedEditor e;
    EXPECT_EQ(e.editor.FindControl(15, 15), 1);
    EXPECT_EQ(e.editor.FindControl(40, 15), 0); // between the probes: the background
    EXPECT_EQ(e.editor.FindControl(30, 15), 0); // the probe's right edge is outside it
    EXPECT_EQ(e.editor.FindControl(100, 15), -1);
    auto* overlay = new ProbeControl(&e.plug, IRectangle(0, 0, 20, 20));
    e.editor.AddControl(std::unique_ptr<IControl>(overlay));
    EXPECT_EQ(e.editor.FindControl(15, 15), 3);
    overlay->SetGrayed(true);
    EXPECT_FLOAT_EQ(overlay->Blend().weight, 0.25f);
    EXPECT_EQ(e.editor.FindControl(15, 15), 1);
    overlay->SetMouseOverWhenGrayed(true);
    EXPECT_EQ(e.editor.FindControl(15, 15, true), 3);
    e.bound->SetHidden(true);
    EXPECT_EQ(e.editor.FindControl(15, 15), 0);
}

TEST(Graphics, KeysGoToTheControlOrOverTheBackgroundToTheKeyCatcher)
{
    ProbedEditor e;
    EXPECT_TRUE(e.editor.KeyDown(15, 15, kKeyUp));
    EXPECT_EQ(e.bound->events, (std::vector<std::string>{"key 1"}));
    EXPECT_FALSE(e.editor.KeyDown(40, 40, kKeyA)); // background, no catcher
    auto* catcher = new ProbeControl(nullptr, IRectangle());
    e.editor.SetKeyCatcher(std::unique_ptr<IControl>(catcher));
    EXPECT_TRUE(e.editor.KeyDown(40, 40, kKeyA));
    EXPECT_EQ(catcher->events, (std::vector<std::string>{"key 15"}));
    EXPECT_TRUE(e.editor.KeyDown(99, 59 + 10, kKeySpace)); // nothing there: the catcher too
    e.bound->takesKeys = false;
    EXPECT_FALSE(e.editor.KeyDown(15, 15, kKeyDown)); // the control's own answer counts
}

TEST(Graphics, DragGoesToTheCapturedControlWithTheMovement)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    auto* knob = new TestKnob(&plug, IRectangle(0, 0, 43, 43), 0);
    editor.AddControl(std::unique_ptr<IControl>(knob));
    knob->SetValue(0.5);
    editor.MouseDrag(10, 0, Left()); // no capture: nothing
    EXPECT_EQ(knob->Value(), 0.5);
    editor.MouseDown(10, 42, Left());
    editor.MouseDrag(10, 42, Left()); // no movement: nothing sent
    EXPECT_EQ(plug.log, (std::vector<std::string>{"begin 0"}));
    editor.MouseDrag(10, -1, Left());
    EXPECT_DOUBLE_EQ(knob->Value(), 0.75);
    EXPECT_EQ(editor.LastMouseY(), -1);
    editor.MouseUp(10, -1, Left());
    EXPECT_EQ(plug.log, (std::vector<std::string>{"begin 0", "perform 0", "end 0"}));
}

TEST(Graphics, ListParameterPromptIsAPopupWithTheCurrentEntryChecked)
{
    ProbedEditor e;
    auto* chooser = new ProbeControl(&e.plug, IRectangle(0, 40, 40, 60), 1);
    e.editor.AddControl(std::unique_ptr<IControl>(chooser));
    e.editor.SetPopupChoice(2);
    e.editor.PromptParamInput(chooser, e.plug.Param(1), chooser->DrawArea());
    ASSERT_EQ(e.editor.Popups().size(), 1u);
    const auto& popup = e.editor.Popups()[0];
    EXPECT_EQ(popup.texts, (std::vector<std::string>{"Soft", "Hard", "Brick"}));
    EXPECT_EQ(popup.flags, (std::vector<int>{0, IPopupMenuItem::kChecked, 0}));
    EXPECT_EQ(popup.area, IRectangle(0, 40, 40, 60));
    // The third item: the normalised form of plain value 2, sent to the plug-in.
    EXPECT_DOUBLE_EQ(chooser->Value(), e.plug.Param(1)->NormalizeValue(2.0));
    EXPECT_EQ(e.plug.Param(1)->Value(), 2.0);
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"perform 1"}));

    // A dismissed popup changes nothing.
    e.editor.SetPopupChoice(-1);
    e.editor.PromptParamInput(chooser, e.plug.Param(1), chooser->DrawArea());
    EXPECT_EQ(e.plug.Param(1)->Value(), 2.0);
    EXPECT_EQ(e.editor.Popups().back().flags, (std::vector<int>{0, 0, IPopupMenuItem::kChecked}));
}

TEST(Graphics, OtherParametersPromptWithATextEntryOfTheValue)
{
    ProbedEditor e;
    e.plug.Param(0)->SetValue(2.5);
    e.editor.PromptParamInput(e.bound, e.plug.Param(0), IRectangle(1, 2, 3, 4));
    ASSERT_EQ(e.editor.TextEntries().size(), 1u);
    EXPECT_EQ(e.editor.TextEntries()[0].initialText, "2.5");
    EXPECT_EQ(e.editor.TextEntries()[0].area, IRectangle(1, 2, 3, 4));
    EXPECT_EQ(e.editor.TextEntries()[0].param, e.plug.Param(0));
    e.editor.CommitTextEntry("7.25");
    EXPECT_NEAR(e.bound->Value(), 0.725, 1e-12);
    EXPECT_NEAR(e.plug.Param(0)->Value(), 7.25, 1e-12);

    // Inverted display; precision 0.
    e.plug.Param(0)->SetValue(4.0);
    e.plug.Param(0)->SetInvertedDisplay(true);
    e.editor.PromptParamInput(e.bound, e.plug.Param(0), IRectangle(1, 2, 3, 4));
    EXPECT_EQ(e.editor.TextEntries().back().initialText, "-4.0");
    EditorTestPlug plug;
    plug.Param(0)->DefineContinuous("Steps", 3.0, -1e12, 1e12, 1.0);
    TestEditor editor(plug);
    ProbeControl control(&plug, IRectangle(0, 0, 5, 5), 0);
    // Precision 0: "%d" of the value truncated toward zero, beyond the integers saturated as
    // the display text is.
    const struct
    {
        double value;
        const char* text;
    } whole[] = {{3.0, "3"}, {-2.75, "-2"}, {5e9, "2147483647"}, {-5e9, "-2147483648"}};
    for (const auto& c : whole)
    {
        plug.Param(0)->SetValue(c.value);
        editor.CancelTextEntry();
        editor.PromptParamInput(&control, plug.Param(0), IRectangle());
        EXPECT_EQ(editor.TextEntries().back().initialText, c.text);
        char display[32];
        plug.Param(0)->FormatValue(display);
        EXPECT_STREQ(display, c.text);
    }
    editor.CancelTextEntry();
    editor.PromptParamInput(nullptr, plug.Param(0), IRectangle()); // nothing without a control
    EXPECT_EQ(editor.TextEntries().size(), 4u);
}

TEST(Graphics, ResizeLeavesNoControlsAndAsksTheHost)
{
    ProbedEditor e;
    e.editor.PromptParamInput(e.bound, e.plug.Param(0), IRectangle(1, 2, 3, 4));
    ASSERT_TRUE(e.editor.TextEntryOpen());
    e.editor.MouseDown(15, 15, Left());
    e.editor.Resize(200, 120);
    EXPECT_EQ(e.editor.ControlCount(), 0);
    EXPECT_EQ(e.editor.MouseCapture(), -1);
    EXPECT_EQ(e.editor.Width(), 200);
    EXPECT_EQ(e.editor.Surface()->Width(), 200);
    EXPECT_EQ(e.editor.Surface()->Height(), 120);
    EXPECT_EQ(e.plug.log.back(), "size 200x120");
    // The entry's control is gone: the entry went with it and commits nothing.
    EXPECT_FALSE(e.editor.TextEntryOpen());
    e.editor.CommitTextEntry("7");
    EXPECT_EQ(e.plug.log.back(), "size 200x120");
}

TEST(Graphics, AControlThatResizesOnReleaseStillEndsItsEdit)
{
    // A size button: its release removes every control, itself included.
    struct SizeButton : ProbeControl
    {
        using ProbeControl::ProbeControl;
        void OnMouseUp(int, int, const IMouseModifiers&) override { Editor()->Resize(200, 120); }
    };
    EditorTestPlug plug;
    TestEditor editor(plug);
    editor.AddControl(std::make_unique<SizeButton>(&plug, IRectangle(0, 0, 20, 20), 0));
    editor.MouseDown(5, 5, Left());
    editor.MouseUp(5, 5, Left());
    EXPECT_EQ(plug.log, (std::vector<std::string>{"begin 0", "size 200x120", "end 0"}));
}

TEST(Graphics, PicturesAreLoadedOncePerProcess)
{
    EditorTestPlug plug;
    const int before = IGraphics::CachedBitmapCount();
    TestEditor first(plug);
    TestEditor second(plug);
    const IBitmapStrip a = first.LoadBitmapStrip(kTestBackgroundId, "bg.png");
    const IBitmapStrip b = second.LoadBitmapStrip(kTestBackgroundId, "bg.png");
    EXPECT_EQ(a.bitmap, b.bitmap);
    EXPECT_EQ(a.width, 100);
    // A picture that can't be loaded gives an empty strip, which draws nothing.
    const IBitmapStrip missing = first.LoadBitmapStrip(4242, "none.png", 3);
    EXPECT_EQ(missing.bitmap, nullptr);
    EXPECT_EQ(missing.width, 0);
    EXPECT_EQ(missing.frameCount, 3);
    EXPECT_LE(IGraphics::CachedBitmapCount(), before + 2);
    IGraphics::ReleaseCaches();
    EXPECT_EQ(IGraphics::CachedBitmapCount(), 0);
    EXPECT_EQ(IGraphics::CachedFontCount(), 0);
}

TEST(Graphics, OnlyPngFileNamesLoadFromTheModule)
{
    EditorTestPlug plug;
    IGraphicsHeadless editor(plug, 10, 10, 25);
    EXPECT_EQ(editor.LoadPlatformBitmap(101, "resources/img/Background.jpg"), nullptr);
    EXPECT_EQ(editor.LoadPlatformBitmap(424242, "x.PNG"), nullptr); // no such resource
}
