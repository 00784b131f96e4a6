#include "editor/IKnobControl.h"

IKnobControl::IKnobControl(IPlugBase* plug, const IRectangle& area, int param,
                           const IBlend& blendMode, int dragDirection, double dragGearing)
    : IControl(plug, area, param, blendMode), direction(dragDirection), gearing(dragGearing)
{
}

void IKnobControl::OnMouseDrag(int, int, int dx, int dy, const IMouseModifiers& mods)
{
    double g = gearing;
    if (mods.control || mods.shift)
        g *= 10.0;
    // Upward is negative dy, and top − bottom is negative: an upward drag raises the value.
    if (direction == kVertical)
        SetValue(Value() + static_cast<double>(dy) / (drawArea.top - drawArea.bottom) / g);
    else
        SetValue(Value() + static_cast<double>(dx) / (drawArea.right - drawArea.left) / g);
    MarkDirty(true);
}
