// The editor core's mouse and key dispatch: the hit search, the mouse capture and the rules of
// an edit gesture (begin on a press, end on the release, the host's menu on a right click).
#include "editor/IGraphics.h"
#include "framework/IPlugBase.h"

#include <cstddef>

void IGraphics::MouseDown(int x, int y, const IMouseModifiers& mods)
{
    ReleaseCaptureForPress();
    const int idx = FindControl(x, y);
    if (idx < 0)
        return;
    mouseCapture = idx;
    SetLastMouse(x, y);
    IControl* control = controls[static_cast<std::size_t>(idx)].get();
    const int p = control->ParamIdx();
    if (plugin.GetApiKind() == 1 && mods.right)
    {
        if (p >= 0)
        {
            // The host's own menu for the parameter; the control sees nothing of the click.
            ReleaseMouseCapture();
            plugin.ShowHostParamMenu(p, x, y);
            return;
        }
    }
    else if (p >= 0)
    {
        plugin.NotifyHostEditBegin(p);
    }
    control->OnMouseDown(x, y, mods);
}

void IGraphics::MouseUp(int x, int y, const IMouseModifiers& mods)
{
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y);
    ReleaseMouseCapture();
    IControl* control = GetControl(idx);
    if (control == nullptr)
        return;
    // Read first: the control's handler may remove the controls (a Resize).
    const int p = control->ParamIdx();
    control->OnMouseUp(x, y, mods);
    if (p >= 0)
        plugin.NotifyHostEditEnd(p);
}

bool IGraphics::MouseDoubleClick(int x, int y, const IMouseModifiers& mods)
{
    ReleaseCaptureForPress();
    const int idx = FindControl(x, y);
    if (idx < 0)
        return false;
    IControl* control = controls[static_cast<std::size_t>(idx)].get();
    if (control->DoubleClickAsClick())
    {
        mouseCapture = idx;
        SetLastMouse(x, y);
        control->OnMouseDown(x, y, mods);
        return true;
    }
    control->OnMouseDoubleClick(x, y, mods);
    return false;
}

void IGraphics::MouseWheel(int x, int y, const IMouseModifiers& mods, int delta)
{
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y);
    if (IControl* control = GetControl(idx))
        control->OnMouseWheel(x, y, mods, delta);
}

bool IGraphics::MouseOver(int x, int y, const IMouseModifiers& mods)
{
    if (!handleMouseOver)
        return false;
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y, true);
    IControl* control = GetControl(idx);
    if (control != nullptr)
    {
        SetLastMouse(x, y);
        control->OnMouseOver(x, y, mods);
        if (mouseOverIdx >= 0 && mouseOverIdx != idx)
        {
            if (IControl* previous = GetControl(mouseOverIdx))
                previous->OnMouseOut();
        }
        mouseOverIdx = idx;
    }
    return handleMouseOver;
}

void IGraphics::MouseOut()
{
    for (const std::unique_ptr<IControl>& control : controls)
        control->OnMouseOut();
    mouseOverIdx = -1;
}

bool IGraphics::KeyDown(int x, int y, int key)
{
    const int idx = mouseCapture >= 0 ? mouseCapture : FindControl(x, y);
    if (idx > 0)
    {
        if (IControl* control = GetControl(idx))
            return control->OnKeyDown(x, y, key);
    }
    return keyCatcher != nullptr && keyCatcher->OnKeyDown(x, y, key);
}

void IGraphics::MouseDrag(int x, int y, const IMouseModifiers& mods)
{
    IControl* control = GetControl(mouseCapture);
    if (control == nullptr)
        return;
    const int dx = x - lastMouseX;
    const int dy = y - lastMouseY;
    if (dx == 0 && dy == 0)
        return;
    SetLastMouse(x, y);
    control->OnMouseDrag(x, y, dx, dy, mods);
}

void IGraphics::NotePointer(int physicalX, int physicalY)
{
    notedPointerX = physicalX;
    notedPointerY = physicalY;
    notedLogicalX = ToLogical(physicalX);
    notedLogicalY = ToLogical(physicalY);
    pointerNoted = true;
}

void IGraphics::PointerInWindow(int x, int y, int& physicalX, int& physicalY) const
{
    const bool noted = pointerNoted && notedLogicalX == x && notedLogicalY == y &&
                       ToLogical(notedPointerX) == x && ToLogical(notedPointerY) == y;
    physicalX = noted ? notedPointerX : ToPhysical(x);
    physicalY = noted ? notedPointerY : ToPhysical(y);
}

int IGraphics::FindControl(int x, int y, bool forMouseOver) const
{
    for (int i = ControlCount() - 1; i >= 0; --i)
    {
        const IControl& control = *controls[static_cast<std::size_t>(i)];
        if (control.IsHidden())
            continue;
        if (control.IsGrayed() && !(forMouseOver && control.MouseOverWhenGrayed()))
            continue;
        if (control.HitTest(x, y))
            return i;
    }
    return -1;
}

void IGraphics::ReleaseMouseCapture()
{
    mouseCapture = -1;
    SetLastMouse(-1, -1);
}

void IGraphics::ReleaseCaptureForPress()
{
    // The release of the button that holds the mouse would go to the control under the pointer
    // then, so the holding control's edit ends now.
    if (const IControl* held = GetControl(mouseCapture); held != nullptr && held->ParamIdx() >= 0)
        plugin.NotifyHostEditEnd(held->ParamIdx());
    ReleaseMouseCapture();
}
