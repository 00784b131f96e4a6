/*
 * Splits the control's area into a strip-frame knob and a text band, and routes clicks by that
 * split. Drawing puts the knob down first and the text over it, so the text stays readable where
 * the two overlap. The text is built afresh from the parameter at each draw.
 */
#include "editor/IKnobMultiControlText.h"

#include "editor/IGraphics.h"
#include "framework/IPlugBase.h"

// With area (10, 10, 70, 90) and a 48 by 48 frame, the text gets (10, 70, 70, 90) and the knob
// (10, 10, 58, 58).
IKnobMultiControlText::IKnobMultiControlText(IPlugBase* plug, const IRectangle& area, int param,
                                             const IBitmapStrip& bitmapStrip,
                                             const ITextStyle& style, const char* labelText)
    : IKnobControl(plug, area, param, IBlend(IBlend::kBlendAlpha, 1.0f)),
      textArea(area.left, area.bottom - 20, area.right, area.bottom),
      knobArea(area.left, area.top, area.left + bitmapStrip.width,
               area.top + bitmapStrip.FrameHeight()),
      strip(bitmapStrip), label(labelText != nullptr ? labelText : "")
{
    textStyle = style;
    // While the prompt is disabled, OnMouseDown returns before opening it.
    SetPromptDisabled(false);
}

void IKnobMultiControlText::OnMouseDown(int x, int y, const IMouseModifiers& mods)
{
    if (!textArea.Empty() && textArea.Contains(x, y))
    {
        // A click on the text ends here even when no prompt can open, so it sends no value.
        if (paramIdx < 0 || PromptDisabled() || plugin == nullptr || Editor() == nullptr)
            return;
        Editor()->PromptParamInput(this, plugin->Param(paramIdx), textArea);
        SetRedrawPending();
        return;
    }
    // The knob part: the value doesn't move but is clamped and sent at once.
    OnMouseDrag(x, y, 0, 0, mods);
}

bool IKnobMultiControlText::Draw(IGraphics& graphics)
{
    graphics.DrawBitmapStrip(strip, knobArea, Frame(), &Blend());
    const std::string shown = ValueText();
    if (shown.empty())
        return true;
    return graphics.DrawStyledText(textStyle, shown.c_str(), textArea);
}

std::string IKnobMultiControlText::ValueText() const
{
    const IPlugParameter* param = plugin != nullptr ? plugin->Param(paramIdx) : nullptr;
    if (param == nullptr)
        return {};
    char display[32];
    param->FormatValue(display);
    std::string shown = display;
    // Returning before the label is added keeps a bare label from being drawn.
    if (shown.empty())
        return {};
    if (!label.empty())
    {
        shown += ' ';
        shown += label;
    }
    return shown;
}
