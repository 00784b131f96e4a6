#pragma once
#include "editor/IBitmapStrip.h"
#include "editor/IControl.h"

// A control that shows one frame of a bitmap strip, chosen by its value (the editor's
// background is one, with a single frame).
class IBitmapControl : public IControl
{
public:
    IBitmapControl(IPlugBase* plugin, const IRectangle& area, int paramIdx,
                   const IBitmapStrip& bitmapStrip, const IBlend& blend = IBlend());

    bool Draw(IGraphics& graphics) override;
    const IBitmapStrip& Strip() const { return strip; }
    // The frame the current value shows (1 for a strip of one frame).
    int Frame() const;

protected:
    IBitmapStrip strip;
};
