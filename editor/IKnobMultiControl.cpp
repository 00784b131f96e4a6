/*
 * Sizes the control to exactly one frame of the strip, so the frame picked from the current value
 * fills the drawing area, blended by alpha.
 */
#include "editor/IKnobMultiControl.h"

#include "editor/IGraphics.h"

IKnobMultiControl::IKnobMultiControl(IPlugBase* plug, int x, int y, int param,
                                     const IBitmapStrip& bitmapStrip)
    : IKnobControl(plug, IRectangle(x, y, x + bitmapStrip.width, y + bitmapStrip.FrameHeight()),
                   param, IBlend(IBlend::kBlendAlpha, 1.0f)),
      strip(bitmapStrip)
{
}

bool IKnobMultiControl::Draw(IGraphics& graphics)
{
    return graphics.DrawBitmapStrip(strip, drawArea, Frame(), &Blend());
}
