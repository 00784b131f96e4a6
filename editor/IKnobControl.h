#pragma once
#include "editor/IControl.h"

// A control whose value follows mouse drags: upward (or rightward) raises it. A full sweep from
// 0 to 1 takes gearing × the area's height (or width) in pixels, ten times that with shift or
// control held.
class IKnobControl : public IControl
{
public:
    enum : int
    {
        kVertical = 0,
        kHorizontal = 1, // any direction but 0
    };

    IKnobControl(IPlugBase* plugin, const IRectangle& area, int paramIdx,
                 const IBlend& blend = IBlend(), int dragDirection = kVertical,
                 double dragGearing = 4.0);

    // Moves the value by the drag and sends it to the plug-in.
    void OnMouseDrag(int x, int y, int dx, int dy, const IMouseModifiers& mods) override;

    int Direction() const { return direction; }
    double Gearing() const { return gearing; }
    void SetGearing(double g) { gearing = g; }

protected:
    int direction = kVertical;
    double gearing = 4.0;
};
