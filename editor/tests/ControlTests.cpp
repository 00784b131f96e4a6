// The controls: frame choice, values from the plug-in and the user, the redraw flags, mouse
// behaviour of knobs and the text knob.
#include "editor/IBitmapControl.h"
#include "editor/IKnobMultiControl.h"
#include "editor/IKnobMultiControlText.h"
#include "editor/tests/EditorFixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace
{
IMouseModifiers Mods(bool shift = false, bool control = false)
{
    IMouseModifiers mods;
    mods.left = true;
    mods.shift = shift;
    mods.control = control;
    return mods;
}

// An editor holding one knob over (0, 0, 43, 43) bound to "Gain" (0..10 dB, value 5).
struct KnobEditor
{
    KnobEditor()
    {
        knob = new TestKnob(&plug, IRectangle(0, 0, 43, 43), 0);
        editor.AddControl(std::unique_ptr<IControl>(knob));
    }
    EditorTestPlug plug;
    TestEditor editor{plug};
    TestKnob* knob;
};
} // namespace

TEST(Control, FrameForValue)
{
    const double edge = 0.5 / 42;
    const struct
    {
        double value;
        int frames;
        int frame;
    } cases[] = {
        {0.0, 43, 1},
        {1.0, 43, 43},
        {0.5, 43, 22},
        {edge * (1 - 1e-9), 43, 1},
        {edge * (1 + 1e-9), 43, 2},
        {std::sqrt(0.1), 43, 14},
        {std::sqrt(0.5), 43, 31},
        {-3.0, 43, 1},
        {7.0, 43, 43},
        {std::numeric_limits<double>::quiet_NaN(), 43, 1},
        {0.9, 1, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(IControl::FrameForValue(c.value, c.frames), c.frame);
    }
}

TEST(Control, FirstValueFromThePluginIsTheDefault)
{
    KnobEditor e;
    e.knob->MarkClean();                      // past the first draw
    e.knob->OnMouseDoubleClick(1, 1, Mods()); // no default yet: nothing
    EXPECT_TRUE(e.plug.log.empty());
    e.knob->SetValueFromParam(0.3);
    EXPECT_EQ(e.knob->Value(), 0.3);
    EXPECT_EQ(e.knob->DefaultValue(), 0.3);
    EXPECT_FALSE(e.knob->IsDirty());
    e.knob->SetValueFromParam(0.8);
    EXPECT_TRUE(e.knob->IsDirty());
    EXPECT_TRUE(e.knob->IsRedrawPending());
    EXPECT_TRUE(e.plug.log.empty()); // values from the plug-in go nowhere
}

TEST(Control, DoubleClickRestoresTheDefault)
{
    KnobEditor e;
    e.knob->SetValueFromParam(0.3);
    e.knob->SetValueFromParam(0.9);
    e.editor.MouseDoubleClick(10, 10, Mods());
    EXPECT_EQ(e.knob->Value(), 0.3);
    // Sent to the plug-in, without edit notices from the double click itself.
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"perform 0"}));
    EXPECT_DOUBLE_EQ(e.plug.Param(0)->Value(), 3.0);
    e.editor.MouseDoubleClick(10, 10, Mods()); // already the default: sent again
    EXPECT_EQ(e.plug.log.size(), 2u);
}

TEST(Control, DragMovesByTheGearing)
{
    // A 43-pixel knob with gearing 4: 43 pixels up is a quarter, a tenth of that with shift or
    // control; down lowers it; the value stops at 0 and 1.
    const struct
    {
        const char* name;
        double start;
        int dy;
        IMouseModifiers mods;
        double end;
    } cases[] = {
        {"up", 0.5, -43, Mods(), 0.75},
        {"up with shift", 0.5, -43, Mods(true, false), 0.525},
        {"up with control", 0.5, -43, Mods(false, true), 0.525},
        {"down", 0.5, 43, Mods(), 0.25},
        {"past the top", 0.9, -86, Mods(), 1.0},
        {"past the bottom", 0.1, 86, Mods(), 0.0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        KnobEditor e;
        e.knob->SetValue(c.start);
        e.knob->OnMouseDrag(0, 0, 0, c.dy, c.mods);
        EXPECT_NEAR(e.knob->Value(), c.end, 1e-12);
        EXPECT_NEAR(e.plug.Param(0)->Value(), c.end * 10.0, 1e-9);
    }
    // Horizontal knobs follow dx over the width.
    EditorTestPlug plug;
    TestKnob wide(&plug, IRectangle(0, 0, 100, 10), 0, IBlend(), IKnobControl::kHorizontal);
    wide.SetValue(0.0);
    wide.OnMouseDrag(0, 0, 40, -50, Mods());
    EXPECT_DOUBLE_EQ(wide.Value(), 0.1);
}

TEST(Control, WheelStepsWithoutEditNotices)
{
    KnobEditor e;
    e.knob->SetValue(0.5);
    e.editor.MouseWheel(10, 10, Mods(), 1);
    EXPECT_NEAR(e.knob->Value(), 0.51, 1e-12);
    e.editor.MouseWheel(10, 10, Mods(false, true), -1);
    EXPECT_NEAR(e.knob->Value(), 0.509, 1e-12);
    e.editor.MouseWheel(10, 10, Mods(true, false), -2);
    EXPECT_NEAR(e.knob->Value(), 0.507, 1e-12);
    EXPECT_EQ(e.plug.log, (std::vector<std::string>{"perform 0", "perform 0", "perform 0"}));
}

TEST(Control, MarkCleanCarriesAPendingRedrawIntoTheNextPass)
{
    KnobEditor e;
    e.knob->SetValueFromParam(0.2); // the default
    e.knob->MarkClean();
    ASSERT_FALSE(e.knob->IsDirty());
    // A value arriving from the audio thread while a pass draws the knob (after its Draw,
    // before its MarkClean) is drawn by the next pass, and by one more.
    e.knob->SetValueFromParam(0.4);
    e.knob->MarkClean();
    EXPECT_TRUE(e.knob->IsDirty());
    EXPECT_FALSE(e.knob->IsRedrawPending());
    e.knob->MarkClean();
    EXPECT_FALSE(e.knob->IsDirty());
    // Only the redraw request (as a prompt leaves it): drawn after the next pass, not before.
    e.knob->SetRedrawPending();
    EXPECT_FALSE(e.knob->IsDirty());
    e.knob->MarkClean();
    EXPECT_TRUE(e.knob->IsDirty());
}

TEST(Control, AuxiliaryBindingsTakeTheirParametersValues)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    auto* probe = new ProbeControl(&plug, IRectangle(0, 0, 5, 5));
    probe->AddAuxParam(1);
    editor.AddControl(std::unique_ptr<IControl>(probe));
    probe->MarkClean();
    editor.SetControlsFromParam(1, 2.0, false);
    EXPECT_DOUBLE_EQ(probe->AuxValue(0), 1.0);
    EXPECT_TRUE(probe->IsDirty());
    EXPECT_EQ(probe->Value(), 0.0); // the main value has no parameter
}

TEST(Control, LinkedTextsFollowAValueSentToThePlugin)
{
    KnobEditor e;
    auto* value = new ProbeControl(nullptr, IRectangle(0, 50, 40, 60));
    auto* name = new ProbeControl(nullptr, IRectangle(0, 60, 40, 70));
    e.editor.AddControl(std::unique_ptr<IControl>(value));
    e.editor.AddControl(std::unique_ptr<IControl>(name));
    e.knob->SetLinkedValueText(value);
    e.knob->SetLinkedNameText(name);
    value->MarkClean();
    name->MarkClean();
    e.knob->SetValue(0.25);
    e.knob->MarkDirty(true);
    EXPECT_EQ(value->Text(), "2.5 dB");
    EXPECT_EQ(name->Text(), "Gain");
    EXPECT_TRUE(value->IsDirty());
    name->MarkClean();
    e.knob->MarkDirty(true); // same texts: the linked controls stay clean
    EXPECT_FALSE(name->IsDirty());
}

TEST(KnobText, ShowsTheDisplayTextAndItsLabel)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    const IBitmapStrip strip = editor.LoadBitmapStrip(kTestStripId, "strip.png", 43);
    const ITextStyle style;
    IKnobMultiControlText withLabel(&plug, IRectangle(25, 26, 68, 90), 0, strip, style, "ms");
    EXPECT_EQ(withLabel.KnobArea(), IRectangle(25, 26, 68, 69));
    EXPECT_EQ(withLabel.TextArea(), IRectangle(25, 70, 68, 90));
    plug.Param(0)->SetValue(2.5);
    EXPECT_EQ(withLabel.ValueText(), "2.5 ms"); // the control's label, not the unit "dB"
    IKnobMultiControlText noLabel(&plug, IRectangle(0, 0, 43, 64), 1, strip, style, "");
    EXPECT_EQ(noLabel.ValueText(), "Hard");
    IKnobMultiControlText unbound(&plug, IRectangle(0, 0, 43, 64), -1, strip, style, "ms");
    EXPECT_EQ(unbound.ValueText(), "");

    // A plain knob is one frame large at its position.
    IKnobMultiControl plain(&plug, 232, 26, 0, strip);
    EXPECT_EQ(plain.DrawArea(), IRectangle(232, 26, 275, 69));
    EXPECT_TRUE(plain.PromptDisabled());
    EXPECT_FALSE(withLabel.PromptDisabled());
}

TEST(KnobText, ClickOnTheTextPromptsThereClickOnTheKnobSendsTheValue)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    const IBitmapStrip strip = editor.LoadBitmapStrip(kTestStripId, "strip.png", 43);
    auto* gain =
        new IKnobMultiControlText(&plug, IRectangle(0, 0, 43, 64), 0, strip, ITextStyle(), "dB");
    auto* mode =
        new IKnobMultiControlText(&plug, IRectangle(50, 0, 93, 64), 1, strip, ITextStyle(), "");
    editor.AddControl(std::unique_ptr<IControl>(gain));
    editor.AddControl(std::unique_ptr<IControl>(mode));

    gain->OnMouseDown(20, 50, Mods()); // in the text area: a text entry over it
    ASSERT_EQ(editor.TextEntries().size(), 1u);
    EXPECT_EQ(editor.TextEntries()[0].area, IRectangle(0, 44, 43, 64));
    EXPECT_EQ(editor.TextEntries()[0].initialText, "5.0");
    EXPECT_TRUE(gain->IsRedrawPending());
    editor.CancelTextEntry();

    mode->OnMouseDown(60, 60, Mods()); // a list: a popup over the text area
    ASSERT_EQ(editor.Popups().size(), 1u);
    EXPECT_EQ(editor.Popups()[0].area, IRectangle(50, 44, 93, 64));
    EXPECT_TRUE(plug.log.empty());

    gain->SetValue(0.4);
    gain->OnMouseDown(20, 20, Mods()); // on the knob: the unchanged value goes to the plug-in
    EXPECT_EQ(plug.log, (std::vector<std::string>{"perform 0"}));
    EXPECT_DOUBLE_EQ(plug.Param(0)->Value(), 4.0);
    EXPECT_EQ(gain->Value(), 0.4);
}

TEST(Control, RightClickPromptNeedsAParameterAndAnEnabledPrompt)
{
    EditorTestPlug plug;
    TestEditor editor(plug);
    auto* knob = new TestKnob(&plug, IRectangle(0, 0, 40, 40), 0);
    editor.AddControl(std::unique_ptr<IControl>(knob));
    IMouseModifiers right;
    right.right = true;
    knob->OnMouseDown(5, 5, right); // prompt disabled
    EXPECT_TRUE(editor.TextEntries().empty());
    knob->SetPromptDisabled(false);
    knob->OnMouseDown(5, 5, right); // a 30 × 16 box centred on the control
    ASSERT_EQ(editor.TextEntries().size(), 1u);
    EXPECT_EQ(editor.TextEntries()[0].area, IRectangle(5, 12, 35, 28));
    // The centre is halved in single precision: 16777219 is 16777220 as a float.
    editor.CancelTextEntry();
    auto* wide = new TestKnob(&plug, IRectangle(0, 0, 16777219, 41), 0);
    editor.AddControl(std::unique_ptr<IControl>(wide));
    wide->SetPromptDisabled(false);
    wide->PromptForValue();
    ASSERT_EQ(editor.TextEntries().size(), 2u);
    EXPECT_EQ(editor.TextEntries()[1].area, IRectangle(8388595, 12, 8388625, 28));
}

TEST(Control, AValueThatIsNotANumberIsKeptOutOfThePlugin)
{
    // The host's NaN makes the parameter its maximum; the knob shows the same and sends a
    // number when it moves.
    KnobEditor e;
    e.knob->SetValueFromParam(0.5); // the default
    const double nan = std::numeric_limits<double>::quiet_NaN();
    e.plug.Param(0)->SetFromNormalized(nan);
    e.editor.SetControlsFromParam(0, nan, true);
    EXPECT_EQ(e.knob->Value(), 1.0);
    e.knob->OnMouseDrag(0, 0, 0, 43, Mods());
    EXPECT_DOUBLE_EQ(e.knob->Value(), 0.75);
    EXPECT_DOUBLE_EQ(e.plug.Param(0)->Value(), 7.5);
}
