// Popup menus: the editor's menu as a native one, tracked, and the choice mapped back.
#include "editor/IGraphicsWin.h"

// Last: the system headers define macros (DrawText among them) that would rename the kit's
// operations in the headers above.
// clang-format off
#include "editor/IGraphicsWinSystem.h"
// clang-format on

HMENU IGraphicsWin::BuildNativeMenu(const IPopupMenu& menu, int& nextId)
{
    const HMENU native = CreatePopupMenu();
    if (native == nullptr)
        return nullptr;
    const int first = nextId;
    nextId += menu.ItemCount();
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        const IPopupMenuItem& item = *menu.Item(i);
        if ((item.flags & IPopupMenuItem::kSeparator) != 0)
        {
            AppendMenuA(native, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        std::string text = item.text;
        const char* const formats[] = {nullptr, "%1d: ", "%02d: ", "%03d: "};
        if (menu.Numbering() >= 1 && menu.Numbering() <= 3)
        {
            char number[16];
            std::snprintf(number, sizeof number, formats[menu.Numbering()], i + 1);
            text.insert(0, number);
        }
        if (item.submenu)
        {
            const HMENU sub = BuildNativeMenu(*item.submenu, nextId);
            if (sub != nullptr && !AppendMenuA(native, MF_STRING | MF_POPUP,
                                               reinterpret_cast<UINT_PTR>(sub), text.c_str()))
                DestroyMenu(sub); // not owned by the menu, so not destroyed with it
            continue;
        }
        UINT flags = MF_STRING;
        if ((item.flags & IPopupMenuItem::kGrayed) != 0)
            flags |= MF_GRAYED;
        if ((item.flags & IPopupMenuItem::kDisabled) != 0)
            flags |= MF_DISABLED;
        if ((item.flags & IPopupMenuItem::kChecked) != 0)
            flags |= MF_CHECKED;
        AppendMenuA(native, flags, static_cast<UINT_PTR>(first + i), text.c_str());
    }
    return native;
}

namespace
{
// The walk of FindChosenMenu: offset counts the items of the menus before this one.
IPopupMenu* FindChosenFrom(IPopupMenu& menu, int id, int& offset)
{
    if (id < offset + menu.ItemCount())
    {
        menu.SetChosenItemIdx(id - offset);
        return &menu;
    }
    offset += menu.ItemCount();
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        IPopupMenuItem& item = *menu.Item(i);
        if (item.submenu && (item.flags & IPopupMenuItem::kSeparator) == 0)
            if (IPopupMenu* found = FindChosenFrom(*item.submenu, id, offset))
                return found;
    }
    return nullptr;
}
} // namespace

IPopupMenu* IGraphicsWin::FindChosenMenu(IPopupMenu& menu, int id)
{
    int offset = 0;
    return id >= 0 ? FindChosenFrom(menu, id, offset) : nullptr;
}

IPopupMenu* IGraphicsWin::PopupMenu(IPopupMenu& menu, const IRectangle& area)
{
    ReleaseMouseCapture();
    if (window == nullptr)
        return nullptr;
    int nextId = 0;
    const HMENU native = BuildNativeMenu(menu, nextId);
    if (native == nullptr)
        return nullptr;
    POINT corner{ToPhysical(area.left), ToPhysical(area.bottom)};
    ClientToScreen(window, &corner);
    IPopupMenu* chosen = nullptr;
    const HWND owner = window;
    // The menu's own message loop may close the window (WM_CLOSE, the host removing the view);
    // then there is no command to take and nothing to repaint. A null window would make both
    // calls act on every window of the thread.
    if (TrackPopupMenu(native, 0, corner.x, corner.y, 0, owner, nullptr) && window == owner)
    {
        MSG command;
        if (PeekMessageA(&command, owner, WM_COMMAND, WM_COMMAND, PM_REMOVE) &&
            HIWORD(command.wParam) == 0)
            chosen = FindChosenMenu(menu, LOWORD(command.wParam));
    }
    DestroyMenu(native);
    if (window == owner)
        InvalidateRect(owner, nullptr, FALSE);
    return chosen;
}
