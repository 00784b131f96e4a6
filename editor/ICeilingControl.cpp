#include "editor/ICeilingControl.h"

#include "editor/IGraphics.h"
#include "framework/IPlugBase.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace
{
// The mode's short name in the accent amber, the level in the header's light ink.
constexpr IColorArgb kModeColour{255, 242, 154, 46};
constexpr IColorArgb kLevelColour{255, 232, 230, 225};
// Where the texts' tops lie so that their baseline is ICeilingLayout::kBaseline.
constexpr int kTextTop = ICeilingLayout::kBaseline - ICeilingLayout::kEmHeight;
// Between the mode's name and the level.
constexpr int kGap = 3;

ITextStyle HeaderText(const IColorArgb& colour, int align)
{
    // A negative size is the em height, the size the pictures' header texts are drawn at.
    return ITextStyle("Verdana", -ICeilingLayout::kEmHeight, colour, ITextStyle::kStyleNormal,
                      align);
}

// The first letter of each word, in capitals: "True peak" gives "TP".
std::string Initials(const char* words)
{
    std::string initials;
    bool start = true;
    for (const char* c = words; *c != 0; ++c)
    {
        if (start && *c != ' ')
            initials += static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
        start = *c == ' ';
    }
    return initials;
}
} // namespace

ICeilingControl::ICeilingControl(IPlugBase* plug, int modeParam, int levelParam,
                                 const IBitmapStrip& backgroundStrip)
    : IControl(plug, ICeilingLayout::Area(), modeParam), background(backgroundStrip),
      modeStyle(HeaderText(kModeColour, ITextStyle::kAlignFar))
{
    textStyle = HeaderText(kLevelColour, ITextStyle::kAlignFar);
    AddAuxParam(levelParam);
}

bool ICeilingControl::On() const
{
    const IPlugParameter* mode = plugin != nullptr ? plugin->Param(paramIdx) : nullptr;
    return mode != nullptr && mode->PlainFromNormalized(Value()) >= 0.5;
}

std::string ICeilingControl::ModeText() const
{
    const IPlugParameter* mode = plugin != nullptr ? plugin->Param(paramIdx) : nullptr;
    if (mode == nullptr || !On())
        return {};
    char display[32];
    mode->FormatValue(Value(), true, display);
    return Initials(display);
}

std::string ICeilingControl::LevelText() const
{
    const IPlugParameter* level = plugin != nullptr ? plugin->Param(AuxParamIdx(0)) : nullptr;
    if (level == nullptr)
        return {};
    char display[32];
    level->FormatValue(AuxValue(0), true, display);
    std::string shown = display;
    if (level->Label()[0] != 0)
    {
        shown += ' ';
        shown += level->Label();
    }
    return shown;
}

std::string ICeilingControl::ShownText() const
{
    if (!On())
        return ICeilingLayout::kOffText;
    return ModeText() + " " + LevelText();
}

bool ICeilingControl::Draw(IGraphics& graphics)
{
    const IRectangle erased = ICeilingLayout::TextArea();
    // Off, the background shows the control; a pass that leaves the texts alone (the meter's,
    // which meets the control's left edge) draws nothing either, as the kit's text is not
    // clipped to the pass.
    if (!On() || !graphics.CurrentDrawArea().Meets(erased))
        return true;
    // The band's empty stretch, copied over the at-rest text in overlapping tiles, so that a
    // tile rounded a window pixel short at some scale leaves no column of the old text.
    const IRectangle blank = ICeilingLayout::Blank();
    const IBlend copy(IBlend::kBlendCopy, 1.0f);
    const int step = blank.Width() - 1;
    for (int left = erased.left; left < erased.right; left += step)
    {
        const int right = std::min(left + blank.Width(), erased.right);
        graphics.DrawBitmap(background, IRectangle(left, erased.top, right, erased.bottom),
                            blank.left, blank.top, &copy);
    }
    // The level ends at the texts' right margin, the mode's name one space before it.
    const std::string levelText = LevelText();
    IRectangle level(ICeilingLayout::kModeLeft, kTextTop, ICeilingLayout::kTextRight,
                     ICeilingLayout::Area().bottom);
    bool drawn = graphics.MeasureText(textStyle, levelText.c_str(), level);
    levelLeft = level.left;
    drawn = graphics.DrawStyledText(textStyle, levelText.c_str(), level) && drawn;
    const IRectangle mode(ICeilingLayout::kModeLeft, kTextTop, level.left - kGap,
                          ICeilingLayout::Area().bottom);
    return graphics.DrawStyledText(modeStyle, ModeText().c_str(), mode) && drawn;
}

void ICeilingControl::OnMouseDown(int x, int y, const IMouseModifiers& mods)
{
    pressed = mods.left && !mods.right;
    IControl::OnMouseDown(x, y, mods);
}

void ICeilingControl::OnMouseUp(int x, int y, const IMouseModifiers&)
{
    // The editor ends the press's edit of the mode after this, so the menu's choice lies in it.
    const bool click = pressed && drawArea.Contains(x, y);
    pressed = false;
    // The menu opens below the texts, not below the band's empty stretch.
    const IRectangle below(ICeilingLayout::kModeLeft, drawArea.top, drawArea.right,
                           drawArea.bottom);
    if (click && plugin != nullptr && Editor() != nullptr)
        Editor()->PromptParamInput(this, plugin->Param(paramIdx), below);
}

void ICeilingControl::SetValueFromParam(double normalized)
{
    const IPlugParameter* mode = plugin != nullptr ? plugin->Param(paramIdx) : nullptr;
    if (mode == nullptr || mode->Step() <= 0.0)
    {
        IControl::SetValueFromParam(normalized);
        return;
    }
    // Rounded to the step as the parameter rounds it; a value that is not a number becomes the
    // last entry, as there.
    double entry =
        std::floor(mode->PlainFromNormalized(normalized) / mode->Step() + 0.5) * mode->Step();
    entry = mode->Max() > entry ? entry : mode->Max();
    IControl::SetValueFromParam(mode->NormalizeValue(entry));
}

void ICeilingControl::SetAuxValueFromParam(int k, double normalized)
{
    if (k == 0 && !levelSeen.exchange(true, std::memory_order_relaxed))
        SetAuxValue(k, normalized);
    else
        IControl::SetAuxValueFromParam(k, normalized);
}

void ICeilingControl::OnTimerTick(double)
{
    const IGraphics* graphics = Editor();
    if (pressed && (graphics == nullptr || graphics->GetControl(graphics->MouseCapture()) != this))
        pressed = false;
}

void ICeilingControl::OnMouseDoubleClick(int, int, const IMouseModifiers&) {}

void ICeilingControl::OnMouseWheel(int, int, const IMouseModifiers&, int) {}

ICeilingLevelControl::ICeilingLevelControl(IPlugBase* plug, int levelParam,
                                           ICeilingControl& ceilingControl)
    : IKnobControl(plug, ICeilingLayout::Area(), levelParam, IBlend(), kVertical,
                   ICeilingLayout::kSweepPixels / ICeilingLayout::Area().Height()),
      ceiling(ceilingControl)
{
    // Any pass for the level draws the whole ceiling control; only the level takes the mouse.
    SetHitArea(ICeilingLayout::LevelArea());
}

bool ICeilingLevelControl::Draw(IGraphics&)
{
    return true;
}

bool ICeilingLevelControl::HitTest(int x, int y) const
{
    return ceiling.On() && x >= ceiling.LevelLeft() - 1 && IKnobControl::HitTest(x, y);
}

void ICeilingLevelControl::OnMouseDrag(int x, int y, int dx, int dy, const IMouseModifiers& mods)
{
    if (ceiling.On())
        EditLevel([&] { IKnobControl::OnMouseDrag(x, y, dx, dy, mods); });
}

void ICeilingLevelControl::OnMouseWheel(int x, int y, const IMouseModifiers& mods, int delta)
{
    if (ceiling.On())
        EditLevel([&] { IKnobControl::OnMouseWheel(x, y, mods, delta); });
}

void ICeilingLevelControl::OnMouseDoubleClick(int, int, const IMouseModifiers&)
{
    const IPlugParameter* level = plugin != nullptr ? plugin->Param(paramIdx) : nullptr;
    if (!ceiling.On() || level == nullptr)
        return;
    EditLevel(
        [&]
        {
            SetValue(level->NormalizeValue(level->Default()));
            MarkDirty(true);
        });
}

template <typename Edit> void ICeilingLevelControl::EditLevel(Edit edit)
{
    const IGraphics* graphics = Editor();
    const bool held = graphics != nullptr && graphics->GetControl(graphics->MouseCapture()) == this;
    if (!held && plugin != nullptr)
        plugin->NotifyHostEditBegin(paramIdx);
    edit();
    if (!held && plugin != nullptr)
        plugin->NotifyHostEditEnd(paramIdx);
    ceiling.SetAuxValueFromParam(0, Value());
}
