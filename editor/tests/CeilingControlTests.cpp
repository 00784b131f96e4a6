// The output ceiling's control in the header band: its texts, the mode menu, the level's drag,
// wheel and double click as edit gestures, and what it draws over the real background picture.
#include "editor/ICeilingControl.h"
#include "editor/IGraphicsHeadless.h"
#include "editor/tests/EditorFixture.h"
#include "editor/tests/PictureChecks.h"

#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Two parameters as the limiter defines its ceiling: 0 the mode, 1 the level.
class CeilingTestPlug : public LoggingTestPlug
{
public:
    CeilingTestPlug() : LoggingTestPlug(2)
    {
        Param(kMode)->DefineList("Ceiling Mode", 0, 3);
        Param(kMode)->SetValueText(0, "Off");
        Param(kMode)->SetValueText(1, "Sample peak");
        Param(kMode)->SetValueText(2, "True peak");
        Param(kLevel)->DefineContinuous("Ceiling", -1.0, -20.0, 0.0, 0.1, "dB");
    }
    static constexpr int kMode = 0;
    static constexpr int kLevel = 1;
};

// Points of the control (1× pixels): its mode part and its level.
constexpr int kModeX = 300;
constexpr int kLevelX = 345;
constexpr int kY = 6;

IMouseModifiers Left()
{
    IMouseModifiers mods;
    mods.left = true;
    return mods;
}

// The editor's header band with the ceiling control and its level, attached to the plug-in, over
// the limiter's own background picture.
class CeilingControl : public testing::Test
{
protected:
    void SetUp() override
    {
        auto made = std::make_unique<IGraphicsHeadless>(plug, 369, 100, 25);
        editor = made.get();
        editor->AddBackground(101, "resources/img/Background.png");
        const IBitmapStrip background =
            editor->LoadBitmapStrip(101, "resources/img/Background.png");
        auto control = std::make_unique<ICeilingControl>(&plug, CeilingTestPlug::kMode,
                                                         CeilingTestPlug::kLevel, background);
        ceiling = control.get();
        auto level =
            std::make_unique<ICeilingLevelControl>(&plug, CeilingTestPlug::kLevel, *ceiling);
        editor->AddControl(std::move(control));
        editor->AddControl(std::move(level));
        plug.AttachEditor(std::move(made));
        Draw();
    }

    // As the audio thread applies a host's change: the parameter, then the controls.
    void Automate(int param, double plain)
    {
        plug.Param(param)->SetValue(plain);
        editor->SetControlsFromParam(param, plain, false);
    }
    // One timer tick's draw pass; the area it drew (empty when nothing was dirty).
    IRectangle Draw()
    {
        IRectangle area;
        if (editor->CollectDirtyArea(area))
            editor->DrawArea(area);
        return area;
    }
    double Level() const { return plug.Param(CeilingTestPlug::kLevel)->Value(); }
    double Mode() const { return plug.Param(CeilingTestPlug::kMode)->Value(); }
    std::vector<std::string> TakeLog()
    {
        std::vector<std::string> log;
        log.swap(plug.log);
        return log;
    }

    CeilingTestPlug plug;
    IGraphicsHeadless* editor = nullptr; // owned by the plug-in
    ICeilingControl* ceiling = nullptr;
};

using Log = std::vector<std::string>;
} // namespace

TEST_F(CeilingControl, ShowsOffOrTheModeAndLevelAsTheHostAutomatesThem)
{
    const struct
    {
        double mode;
        double level;
        const char* text;
    } cases[] = {
        {0, -1.0, "CEILING OFF"},  {1, -1.0, "SP -1.0 dB"},  {2, -3.5, "TP -3.5 dB"},
        {2, -20.0, "TP -20.0 dB"}, {0, -3.5, "CEILING OFF"}, {1, 0.0, "SP 0.0 dB"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.text);
        Automate(CeilingTestPlug::kMode, c.mode);
        Automate(CeilingTestPlug::kLevel, c.level);
        EXPECT_EQ(ceiling->ShownText(), c.text);
        EXPECT_EQ(ceiling->On(), c.mode != 0);
        // Each change is drawn at the next tick, over the control's area only.
        const IRectangle drawn = Draw();
        EXPECT_TRUE(drawn.Empty() || drawn == ICeilingLayout::Area());
    }
    // A host's value between two entries shows the entry the plug-in runs.
    for (const double between : {0.2, 0.3, 0.8})
    {
        plug.Param(CeilingTestPlug::kMode)->SetFromNormalized(between);
        editor->SetControlsFromParam(CeilingTestPlug::kMode, between, true);
        EXPECT_EQ(ceiling->Value(), plug.Param(CeilingTestPlug::kMode)->NormalizedValue());
    }
    EXPECT_EQ(ceiling->ShownText(), "TP 0.0 dB");
    Draw();
    Draw();
    Automate(CeilingTestPlug::kLevel, -6.0);
    EXPECT_EQ(Draw(), ICeilingLayout::Area());
    EXPECT_EQ(Draw(), ICeilingLayout::Area()); // a change is drawn in two passes
    EXPECT_TRUE(Draw().Empty());
    EXPECT_TRUE(TakeLog().empty()); // automation sends nothing back
}

TEST_F(CeilingControl, AClickOpensTheModeMenuAndItsChoiceIsOneEditOfTheMode)
{
    editor->SetPopupChoice(2);
    editor->MouseDown(kModeX, kY, Left());
    EXPECT_TRUE(editor->Popups().empty()); // the menu opens on the release
    editor->MouseUp(kModeX, kY, IMouseModifiers());
    ASSERT_EQ(editor->Popups().size(), 1u);
    const IGraphicsHeadless::Popup& menu = editor->Popups()[0];
    EXPECT_EQ(menu.texts, (std::vector<std::string>{"Off", "Sample peak", "True peak"}));
    EXPECT_EQ(menu.flags, (std::vector<int>{IPopupMenuItem::kChecked, 0, 0}));
    EXPECT_EQ(menu.area, IRectangle(ICeilingLayout::kModeLeft, 0, 369, 12)); // below the texts
    EXPECT_EQ(TakeLog(), (Log{"begin 0", "perform 0", "end 0"}));
    EXPECT_EQ(Mode(), 2.0);
    EXPECT_EQ(ceiling->ShownText(), "TP -1.0 dB");

    // On, the mode's part still opens the menu; a dismissed menu changes nothing.
    editor->SetPopupChoice(-1);
    editor->MouseDown(kModeX + 20, kY, Left());
    editor->MouseUp(kModeX + 20, kY, IMouseModifiers());
    EXPECT_EQ(editor->Popups().size(), 2u);
    EXPECT_EQ(editor->Popups()[1].flags, (std::vector<int>{0, 0, IPopupMenuItem::kChecked}));
    EXPECT_EQ(TakeLog(), (Log{"begin 0", "end 0"}));
    EXPECT_EQ(Mode(), 2.0);

    // Drawn, the mode's name ends just before the level's text: a click on its right end opens
    // the menu too.
    Draw();
    ASSERT_GT(ceiling->LevelLeft(), ICeilingLayout::kLevelLeft); // "-1.0 dB" is not the longest
    editor->MouseDown(ceiling->LevelLeft() - 3, kY, Left());
    editor->MouseUp(ceiling->LevelLeft() - 3, kY, IMouseModifiers());
    EXPECT_EQ(editor->Popups().size(), 3u);
    TakeLog();

    // A press released off the control, a right press, or a press on the level open none.
    editor->SetPopupChoice(0);
    editor->MouseDown(kModeX, kY, Left());
    editor->MouseUp(kModeX, 40, IMouseModifiers());
    IMouseModifiers right;
    right.right = true;
    editor->MouseDown(kModeX, kY, right);
    editor->MouseUp(kModeX, kY, IMouseModifiers());
    editor->MouseDown(kLevelX, kY, Left());
    editor->MouseUp(kLevelX, kY, IMouseModifiers());
    EXPECT_EQ(editor->Popups().size(), 3u);
    EXPECT_EQ(Mode(), 2.0);

    // A press whose edit another button's press ended opens no menu at a later release there.
    editor->MouseDown(kModeX, kY, Left());
    editor->MouseDown(100, 50, right);
    editor->MouseUp(100, 50, IMouseModifiers());
    editor->TimerTick(1.0);
    editor->MouseUp(kModeX, kY, IMouseModifiers());
    EXPECT_EQ(editor->Popups().size(), 3u);
}

TEST_F(CeilingControl, ADragMovesTheLevelOnlyWhileOnGearedLikeTheKnobs)
{
    // Off, the level's place is the mode's: a drag there edits nothing.
    editor->MouseDown(kLevelX, kY, Left());
    editor->MouseDrag(kLevelX, kY - 30, Left());
    editor->MouseUp(kLevelX, kY - 30, IMouseModifiers());
    EXPECT_EQ(TakeLog(), (Log{"begin 0", "end 0"}));
    EXPECT_EQ(Level(), -1.0);

    Automate(CeilingTestPlug::kMode, 2);
    editor->MouseDown(kLevelX, kY, Left());
    editor->MouseDrag(kLevelX, kY - 8, Left());
    editor->MouseDrag(kLevelX, kY - 12, Left());
    // 12 pixels up of the 256 a full sweep takes: 0.9375 dB up.
    EXPECT_NEAR(Level(), -0.0625, 1e-9);
    EXPECT_EQ(ceiling->ShownText(), "TP -0.1 dB");
    // Shift is ten times finer; downward lowers it.
    IMouseModifiers fine = Left();
    fine.shift = true;
    editor->MouseDrag(kLevelX, kY + 4, fine);
    EXPECT_NEAR(Level(), -0.1875, 1e-9);
    EXPECT_EQ(ceiling->ShownText(), "TP -0.2 dB");
    editor->MouseUp(kLevelX, kY + 4, IMouseModifiers());
    EXPECT_EQ(TakeLog(), (Log{"begin 1", "perform 1", "perform 1", "perform 1", "end 1"}));

    // The mode turned off in the middle of a drag: the rest of it edits nothing.
    editor->MouseDown(kLevelX, kY, Left());
    Automate(CeilingTestPlug::kMode, 0);
    editor->MouseDrag(kLevelX, kY - 20, Left());
    editor->MouseUp(kLevelX, kY - 20, IMouseModifiers());
    EXPECT_EQ(TakeLog(), (Log{"begin 1", "end 1"}));

    // A press elsewhere while the level is held ends its edit.
    Automate(CeilingTestPlug::kMode, 1);
    editor->MouseDown(kLevelX, kY, Left());
    editor->MouseDrag(kLevelX, kY - 4, Left());
    IMouseModifiers right;
    right.right = true;
    editor->MouseDown(100, 50, right);
    EXPECT_EQ(TakeLog(), (Log{"begin 1", "perform 1", "end 1"}));
}

TEST_F(CeilingControl, TheWheelAndADoubleClickAreEditsOfTheirOwn)
{
    // Off, the wheel changes nothing (the mode only comes from its menu).
    editor->MouseWheel(kLevelX, kY, IMouseModifiers(), 3);
    editor->MouseWheel(kModeX, kY, IMouseModifiers(), 3);
    EXPECT_EQ(Mode(), 0.0);
    EXPECT_TRUE(TakeLog().empty());

    Automate(CeilingTestPlug::kMode, 1);
    editor->MouseWheel(kLevelX, kY, IMouseModifiers(), 2); // 0.2 dB a notch
    EXPECT_NEAR(Level(), -0.6, 1e-9);
    EXPECT_EQ(ceiling->ShownText(), "SP -0.6 dB");
    EXPECT_EQ(TakeLog(), (Log{"begin 1", "perform 1", "end 1"}));

    // Turned while a drag holds the level: part of the drag's edit.
    editor->MouseDown(kLevelX, kY, Left());
    editor->MouseWheel(kLevelX, kY, IMouseModifiers(), -10);
    editor->MouseUp(kLevelX, kY, IMouseModifiers());
    EXPECT_NEAR(Level(), -2.6, 1e-9);
    EXPECT_EQ(TakeLog(), (Log{"begin 1", "perform 1", "end 1"}));

    // A double click brings back -1.0 dB, also when the host had set another level first.
    Automate(CeilingTestPlug::kLevel, -12.0);
    editor->MouseDoubleClick(kLevelX, kY, Left());
    EXPECT_EQ(Level(), -1.0);
    EXPECT_EQ(ceiling->ShownText(), "SP -1.0 dB");
    EXPECT_EQ(TakeLog(), (Log{"begin 1", "perform 1", "end 1"}));
    editor->MouseUp(kLevelX, kY, IMouseModifiers());
    EXPECT_EQ(TakeLog(), (Log{"end 1"})); // the bindings ignore an end of no open edit

    // On the mode's part a double click restores nothing.
    editor->MouseDoubleClick(kModeX, kY, Left());
    editor->MouseUp(kModeX, kY, IMouseModifiers());
    EXPECT_EQ(Mode(), 1.0);
    EXPECT_TRUE(editor->Popups().empty());
}

TEST_F(CeilingControl, AtRestItIsTheBackgroundAndOnItsTextReplacesTheOffTextWithoutTrace)
{
    int oneTimesInkRows = 0;
    for (const int f : {1, 2, 3})
    {
        SCOPED_TRACE(f);
        Automate(CeilingTestPlug::kMode, 0);
        ASSERT_TRUE(editor->SetScaleFactor(f));
        Draw();
        LICE_IBitmap& surface = *editor->Surface();
        const auto at = [&surface](int x, int y)
        { return surface.Bits()[y * surface.RowSpan() + x] & 0xFFFFFFu; };
        const std::vector<std::uint32_t> atRest = PixelsOf(*editor->Surface());

        // At rest the control's area holds the drawn background of the scale, pixel for pixel.
        const std::unique_ptr<LICE_IBitmap> picture =
            editor->LoadPlatformBitmap(f == 1 ? 101 : 100 * f + 101, "Background.png");
        ASSERT_NE(picture, nullptr);
        ASSERT_EQ(picture->Width(), surface.Width());
        const IRectangle area = editor->ToPhysical(ICeilingLayout::Area());
        int differing = 0;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                differing += at(x, y) != (picture->Bits()[y * picture->RowSpan() + x] & 0xFFFFFFu);
        EXPECT_EQ(differing, 0);

        Automate(CeilingTestPlug::kMode, 2);
        EXPECT_EQ(Draw(), ICeilingLayout::Area());
        // Nothing changes outside the control.
        const std::vector<std::uint32_t> on = PixelsOf(*editor->Surface());
        int outside = 0;
        for (int y = 0; y < surface.Height(); ++y)
            for (int x = 0; x < surface.Width(); ++x)
                outside += !area.Contains(x, y) &&
                           on[static_cast<std::size_t>(y * surface.Width() + x)] !=
                               atRest[static_cast<std::size_t>(y * surface.Width() + x)];
        EXPECT_EQ(outside, 0);
        // Left of "TP" (where "CEILING OFF" began) every row is the band's empty colour; the
        // level's ink lies right of it and is as many window pixels high as the scale makes it.
        IRectangle mode(0, 0, 0, 0);
        mode.right = 1;
        ASSERT_TRUE(editor->MeasureText(ceiling->ModeStyle(), "TP", mode));
        IRectangle level(ICeilingLayout::kModeLeft, 0, ICeilingLayout::kTextRight, 12);
        ASSERT_TRUE(editor->MeasureText(ceiling->LevelStyle(), "-1.0 dB", level));
        const int textLeft = editor->ToPhysical(level.left - 3 - mode.Width() - 1);
        const IRectangle erased = editor->ToPhysical(ICeilingLayout::TextArea());
        const int blankX = editor->ToPhysical(ICeilingLayout::kBlankLeft) + 1;
        int traces = 0;
        int inkRows = 0;
        for (int y = erased.top; y < erased.bottom; ++y)
        {
            const std::uint32_t band = at(blankX, y);
            bool ink = false;
            for (int x = erased.left; x < erased.right; ++x)
            {
                if (x < textLeft)
                    traces += at(x, y) != band;
                else if (x >= editor->ToPhysical(level.left))
                    ink = ink || at(x, y) != band;
            }
            inkRows += ink;
        }
        EXPECT_EQ(traces, 0);
        if (f == 1)
            oneTimesInkRows = inkRows;
        EXPECT_NEAR(inkRows, f * oneTimesInkRows, f);

        // Off again: the background's pixels once more.
        Automate(CeilingTestPlug::kMode, 0);
        Draw();
        EXPECT_EQ(PixelsOf(*editor->Surface()), atRest);
    }
}
