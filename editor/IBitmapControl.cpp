/*
 * Draws the frame of a bitmap strip that the control's value selects.
 */
#include "editor/IBitmapControl.h"

#include "editor/IGraphics.h"

IBitmapControl::IBitmapControl(IPlugBase* plug, const IRectangle& area, int param,
                               const IBitmapStrip& bitmapStrip, const IBlend& blendMode)
    : IControl(plug, area, param, blendMode), strip(bitmapStrip)
{
}

bool IBitmapControl::Draw(IGraphics& graphics)
{
    return graphics.DrawBitmapStrip(strip, drawArea, Frame(), &Blend());
}

int IBitmapControl::Frame() const
{
    // Frames count from 1: with five frames, 0.5 gives frame 3.
    return FrameForValue(Value(), strip.frameCount);
}
