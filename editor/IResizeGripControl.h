#pragma once
#include "editor/IControl.h"

// The resize grip in the editor's bottom-right corner, for hosts whose window has no edge of
// its own to drag: a press with the left button and a drag ask the plug-in for the window size
// the pointer's movement gives (IPlugBase::RequestEditorSize, constrained by the editor); the
// editor takes it only when the host does. The picture generator draws the grip's ridges into
// the background (at Ridges()), so the control itself draws nothing. No parameter.
class IResizeGripControl : public IControl
{
public:
    // The hit area in layout pixels: the corner square, the panel's frame included.
    static IRectangle Area() { return IRectangle(355, 86, 369, 100); }
    // The ridges' dots, in layout pixels: a triangle of six 1 × 1 dots three pixels apart, the
    // right angle at the bottom right, each dot at (kRidgeLeft + 3 i, kRidgeTop + 3 j) for i + j
    // of 2 or more (i, j from 0 to 2), with its highlight one pixel to the right and below.
    static constexpr int kRidgeLeft = 358;
    static constexpr int kRidgeTop = 89;
    static constexpr int kRidgeStep = 3;

    explicit IResizeGripControl(IPlugBase* plugin);

    void OnMouseDown(int x, int y, const IMouseModifiers& mods) override;
    void OnMouseUp(int x, int y, const IMouseModifiers& mods) override;
    void OnMouseDrag(int x, int y, int dx, int dy, const IMouseModifiers& mods) override;
    bool Draw(IGraphics& graphics) override;

private:
    bool dragging = false;
    int startWidth = 0; // the window's size at the press (window pixels)
    int startHeight = 0;
    int pressX = 0; // the press in window pixels
    int pressY = 0;
};
