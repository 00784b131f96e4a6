#include "editor/IResizeGripControl.h"

#include "editor/IGraphics.h"
#include "framework/IPlugBase.h"

IResizeGripControl::IResizeGripControl(IPlugBase* plug) : IControl(plug, Area()) {}

void IResizeGripControl::OnMouseDown(int x, int y, const IMouseModifiers& mods)
{
    IGraphics* const graphics = Editor();
    dragging = mods.left && graphics != nullptr && Plugin() != nullptr;
    if (!dragging)
        return;
    startWidth = graphics->WindowWidth();
    startHeight = graphics->WindowHeight();
    graphics->PointerInWindow(x, y, pressX, pressY);
}

void IResizeGripControl::OnMouseUp(int, int, const IMouseModifiers&)
{
    dragging = false;
}

void IResizeGripControl::OnMouseDrag(int x, int y, int, int, const IMouseModifiers&)
{
    IGraphics* const graphics = Editor();
    if (!dragging || graphics == nullptr)
        return;
    // The window's top left stays where it is, so the pointer's place in window pixels tells
    // how far the corner moved since the press; the same place gives the same size at any scale
    // (no size flickers while the window grows under a pointer that stays).
    int px = 0;
    int py = 0;
    graphics->PointerInWindow(x, y, px, py);
    int w = startWidth + px - pressX;
    int h = startHeight + py - pressY;
    if (!graphics->ConstrainSize(w, h) ||
        (w == graphics->WindowWidth() && h == graphics->WindowHeight()))
        return;
    if (Plugin()->RequestEditorSize(w, h))
        graphics->SetUserSize(w, h);
}

bool IResizeGripControl::Draw(IGraphics&)
{
    return true;
}
