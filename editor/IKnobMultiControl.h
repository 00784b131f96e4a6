#pragma once
#include "editor/IBitmapStrip.h"
#include "editor/IKnobControl.h"

// A knob drawn as one frame of a multi-frame strip. Its prompt stays disabled: a click does
// nothing until the mouse moves.
class IKnobMultiControl : public IKnobControl
{
public:
    // The drawing area is one frame's size with its top left corner at (x, y).
    IKnobMultiControl(IPlugBase* plugin, int x, int y, int paramIdx,
                      const IBitmapStrip& bitmapStrip);

    bool Draw(IGraphics& graphics) override;
    const IBitmapStrip& Strip() const { return strip; }
    int Frame() const { return FrameForValue(Value(), strip.frameCount); }

protected:
    IBitmapStrip strip;
};
