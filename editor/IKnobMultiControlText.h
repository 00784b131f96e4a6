#pragma once
#include "editor/IBitmapStrip.h"
#include "editor/IKnobControl.h"

#include <string>

// A knob drawn from a multi-frame strip at the top left of its area, with the parameter's value
// written in the bottom 20 pixels: the display text, one space and the control's own label (for
// example "10.0 ms"). Clicking the value text opens the prompt for the parameter.
class IKnobMultiControlText : public IKnobControl
{
public:
    IKnobMultiControlText(IPlugBase* plugin, const IRectangle& area, int paramIdx,
                          const IBitmapStrip& bitmapStrip, const ITextStyle& style,
                          const char* labelText);

    // Any button: on the value text, the prompt (when there is a parameter and the prompt is
    // enabled); elsewhere the unchanged value is clamped and sent to the plug-in at once.
    void OnMouseDown(int x, int y, const IMouseModifiers& mods) override;
    bool Draw(IGraphics& graphics) override;

    // The text drawn under the knob: empty when the control has no parameter or the parameter's
    // display text is empty.
    std::string ValueText() const;
    const IRectangle& TextArea() const { return textArea; }
    const IRectangle& KnobArea() const { return knobArea; }
    const std::string& Label() const { return label; }
    const IBitmapStrip& Strip() const { return strip; }
    int Frame() const { return FrameForValue(Value(), strip.frameCount); }

private:
    IRectangle textArea;
    IRectangle knobArea;
    IBitmapStrip strip;
    std::string label;
};
