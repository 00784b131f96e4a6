/*
 * Shows a popup menu in windows drawn here and runs it modally until an item is chosen, the menu
 * is dismissed or input stops. The constructor numbers the whole menu tree; Run then opens the top
 * level, grabs the pointer and turns X events into Highlight, Move and Activate calls. These work
 * on `levels`, the stack of open windows, where an open submenu is the entry after its parent.
 * Activate reports through `chosen` and `done`, which end Run's loop; nothing resets them, so one
 * object serves one Run.
 */
#include "editor/X11PopupMenu.h"

#include "editor/IGraphics.h"
#include "editor/X11Window.h"
#include "editor/lice/LICE.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <poll.h>

namespace
{
constexpr int kCheckMargin = 22; // left of the text: room for the check mark
constexpr int kArrowMargin = 20; // right of the text: room for the submenu arrow
constexpr int kRowPadding = 6;
constexpr int kSeparatorHeight = 7;
constexpr auto kIdleLimit = std::chrono::seconds(120);

constexpr LICE_pixel kBackground = 0xFFF2F2F2;
constexpr LICE_pixel kBorder = 0xFF808080;
constexpr LICE_pixel kHighlight = 0xFF3875D7;
constexpr LICE_pixel kSeparator = 0xFFC0C0C0;
constexpr std::uint32_t kText = 0xFF000000;
constexpr std::uint32_t kHighlightText = 0xFFFFFFFF;
constexpr std::uint32_t kGrayedText = 0xFF8C8C8C;

bool Selectable(int flags)
{
    return (flags & (IPopupMenuItem::kGrayed | IPopupMenuItem::kDisabled |
                     IPopupMenuItem::kSeparator)) == 0;
}
} // namespace

X11PopupMenu::X11PopupMenu(X11Window& editorWindow, IGraphics& editor, IPopupMenu& menu)
    : window(editorWindow), graphics(editor), top(menu),
      style("Verdana", 12, IColorArgb::Black(), ITextStyle::kStyleNormal, ITextStyle::kAlignNear)
{
    // Activate maps rows to command ids, so the tree is numbered before anything is shown. Items
    // must not be added or removed afterwards: firstIds is stored here, while MenuOfId counts the
    // items anew.
    Number(menu);
}

X11PopupMenu::~X11PopupMenu()
{
    CloseLevelsAfter(-1);
}

IPopupMenu* X11PopupMenu::Run(int screenX, int screenY)
{
    Display* display = window.Connection();
    if (display == nullptr || !OpenLevel(top, screenX, screenY, screenX))
        return nullptr;
    const unsigned pointerEvents = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    // The grab needs a window that is already visible. It is, because CreatePopup waits for the
    // server's answer and an override-redirect window is mapped without the window manager. With
    // owner_events True, events over the editor's own windows are reported to those windows, so
    // the loop works with root coordinates.
    if (XGrabPointer(display, levels[0].handle, True, pointerEvents, GrabModeAsync, GrabModeAsync,
                     None, None, CurrentTime) != GrabSuccess)
    {
        // Another client holds the pointer: a click outside would never reach the menu, which
        // could then only time out while the host's thread waits. It isn't shown at all.
        CloseLevelsAfter(-1);
        XFlush(display);
        return nullptr;
    }
    // The window manager gives an override-redirect window no keyboard focus, so without this grab
    // the keys would go to whichever window has it.
    XGrabKeyboard(display, levels[0].handle, True, GrabModeAsync, GrabModeAsync, CurrentTime);
    XFlush(display);

    auto idleUntil = std::chrono::steady_clock::now() + kIdleLimit;
    while (!done && !window.Lost())
    {
        // XPending counts events Xlib has already read from the socket, and poll can't see those,
        // so polling is right only when it gives 0. The 100 ms limit brings the loop back to test
        // Lost and the idle time when nothing arrives.
        if (XPending(display) == 0)
        {
            pollfd fd{ConnectionNumber(display), POLLIN, 0};
            const int ready = poll(&fd, 1, 100);
            if (ready < 0 || (fd.revents & (POLLHUP | POLLERR)) != 0 ||
                std::chrono::steady_clock::now() > idleUntil)
                break;
            continue;
        }
        XEvent event;
        XNextEvent(display, &event);
        int levelIdx = -1;
        int rowIdx = -1;
        switch (event.type)
        {
        case Expose:
            for (Level& level : levels)
            {
                // A count above 0 says that more Expose events for the window follow. DrawLevel
                // repaints the whole level, so the last one is enough.
                if (level.handle == event.xexpose.window && event.xexpose.count == 0)
                    DrawLevel(level);
            }
            break;
        case MotionNotify:
            idleUntil = std::chrono::steady_clock::now() + kIdleLimit;
            // On a separator or the border rowIdx is -1, and the highlight and any open submenu
            // stay as they are.
            if (Hit(event.xmotion.x_root, event.xmotion.y_root, levelIdx, rowIdx) && rowIdx >= 0)
                Highlight(levelIdx, rowIdx, true);
            break;
        case ButtonPress:
            idleUntil = std::chrono::steady_clock::now() + kIdleLimit;
            if (!Hit(event.xbutton.x_root, event.xbutton.y_root, levelIdx, rowIdx))
                done = true; // outside every level
            break;
        case ButtonRelease:
            idleUntil = std::chrono::steady_clock::now() + kIdleLimit;
            if (Hit(event.xbutton.x_root, event.xbutton.y_root, levelIdx, rowIdx) && rowIdx >= 0 &&
                levels[levelIdx].rows[rowIdx].submenu == nullptr)
                Activate(levelIdx, rowIdx);
            break;
        case KeyPress:
        {
            idleUntil = std::chrono::steady_clock::now() + kIdleLimit;
            const KeySym sym = XLookupKeysym(&event.xkey, 0);
            const int deepest = static_cast<int>(levels.size()) - 1;
            if (sym == XK_Escape || (sym == XK_Left && deepest > 0))
            {
                // Level 0 holds both grabs and stays open as long as the loop runs, so Escape
                // there ends the loop instead of closing the level. Left gets here only with a
                // submenu open.
                if (deepest == 0)
                    done = true;
                else
                    CloseLevelsAfter(deepest - 1);
            }
            else if (sym == XK_Up || sym == XK_Down)
            {
                Move(sym == XK_Up ? -1 : 1);
            }
            else if (sym == XK_Right || sym == XK_Return || sym == XK_KP_Enter || sym == XK_space)
            {
                const int row = levels[deepest].highlighted;
                if (row >= 0 && (sym != XK_Right || levels[deepest].rows[row].submenu != nullptr))
                    Activate(deepest, row);
            }
            break;
        }
        default:
            break;
        }
    }
    XUngrabKeyboard(display, CurrentTime);
    XUngrabPointer(display, CurrentTime);
    CloseLevelsAfter(-1);
    XFlush(display);
    return chosen;
}

std::string X11PopupMenu::ShownText(const IPopupMenu& menu, int itemIdx)
{
    const IPopupMenuItem* item = menu.Item(itemIdx);
    if (item == nullptr)
        return std::string();
    static const char* const formats[] = {nullptr, "%1d: %s", "%02d: %s", "%03d: %s"};
    const int numbering = menu.Numbering();
    // Styles outside 1 to 3 show the plain text, so the null format at index 0 is never used. With
    // numbering 2, the item at index 4 gets "05: " before its text.
    if (numbering < 1 || numbering > 3)
        return item->text;
    char shown[512];
    std::snprintf(shown, sizeof shown, formats[numbering], itemIdx + 1, item->text.c_str());
    return shown;
}

int X11PopupMenu::FirstId(const IPopupMenu& menu) const
{
    for (std::size_t i = 0; i < order.size(); ++i)
    {
        if (order[i] == &menu)
            return firstIds[i];
    }
    return -1;
}

IPopupMenu* X11PopupMenu::MenuOfId(int id, int& itemIdx) const
{
    // Repeats the count that Number made. With 3 items in the top menu and 2 in its first submenu,
    // id 4 is past 0 to 2, the offset becomes 3, and the item is index 1 of the submenu.
    int offset = 0;
    for (IPopupMenu* menu : order)
    {
        if (id >= offset && id < offset + menu->ItemCount())
        {
            itemIdx = id - offset;
            return menu;
        }
        offset += menu->ItemCount();
    }
    itemIdx = -1;
    return nullptr;
}

void X11PopupMenu::Number(IPopupMenu& menu)
{
    // The last menu in `order` ends where this one begins. A top menu of 3 items takes 0 to 2, a
    // submenu of 2 takes 3 and 4, and the next menu starts at 5. Pushing before the recursion puts
    // a menu ahead of its submenus.
    const int first = firstIds.empty() ? 0 : firstIds.back() + order.back()->ItemCount();
    order.push_back(&menu);
    firstIds.push_back(first);
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        if (IPopupMenu* submenu = menu.Item(i)->submenu.get())
            Number(*submenu);
    }
}

bool X11PopupMenu::OpenLevel(IPopupMenu& menu, int x, int y, int besideLeft)
{
    Level level;
    level.menu = &menu;
    IRectangle sample;
    // The sample has an ascender and a descender, so the row height doesn't vary with the items'
    // text. A sample 14 high gives 14 + 6 = 20 logical pixels; 8 is the least counted.
    graphics.MeasureText(style, "Ag", sample);
    // Laid out in the editor's logical pixels, drawn at its display scale.
    const auto px = [this](int logical) { return graphics.ToPhysical(logical); };
    const int rowHeight = px(std::max(sample.Height(), 8) + kRowPadding);
    int textWidth = px(40);
    int rowTop = px(2);
    for (int i = 0; i < menu.ItemCount(); ++i)
    {
        const IPopupMenuItem* item = menu.Item(i);
        Row row;
        row.itemIdx = i;
        row.flags = item->flags;
        row.submenu = item->submenu.get();
        row.text = ShownText(menu, i);
        row.top = rowTop;
        rowTop +=
            (item->flags & IPopupMenuItem::kSeparator) != 0 ? px(kSeparatorHeight) : rowHeight;
        row.bottom = rowTop;
        IRectangle extent;
        if ((item->flags & IPopupMenuItem::kSeparator) == 0 &&
            graphics.MeasureText(style, row.text.c_str(), extent))
            textWidth = std::max(textWidth, px(extent.Width()));
        level.rows.push_back(row);
    }
    level.width = px(kCheckMargin) + textWidth + px(kArrowMargin);
    level.height = rowTop + px(2);

    // Keep the level on the screen: a submenu that doesn't fit on the right opens on the left.
    Display* display = window.Connection();
    const int screenWidth = DisplayWidth(display, DefaultScreen(display));
    const int screenHeight = DisplayHeight(display, DefaultScreen(display));
    // On a screen 1920 wide, a submenu 120 wide at x 1898 would end at 2018; with its parent's
    // left edge at 1800 it opens at 1680.
    if (x + level.width > screenWidth)
        x = std::max(besideLeft - level.width, 0);
    if (y + level.height > screenHeight)
        y = std::max(screenHeight - level.height, 0);
    level.x = x;
    level.y = y;
    level.bitmap = std::make_unique<LICE_SysBitmap>(level.width, level.height);
    level.handle = window.CreatePopup(x, y, level.width, level.height);
    if (level.handle == 0)
        return false;
    // May move every Level to new memory: references into `levels` taken before this call must not
    // be used after it. Highlight therefore passes its positions by value and touches neither
    // `level` nor `row` once OpenLevel returns.
    levels.push_back(std::move(level));
    DrawLevel(levels.back());
    return true;
}

void X11PopupMenu::CloseLevelsAfter(int levelIdx)
{
    while (static_cast<int>(levels.size()) > levelIdx + 1)
    {
        window.DestroyPopup(levels.back().handle);
        levels.pop_back();
    }
}

void X11PopupMenu::DrawLevel(Level& level)
{
    LICE_SysBitmap& bitmap = *level.bitmap;
    if (bitmap.Bits() == nullptr)
        return;
    X11Window::FillRect(bitmap, 0, 0, level.width, level.height, kBorder);
    X11Window::FillRect(bitmap, 1, 1, level.width - 1, level.height - 1, kBackground);
    LICE_CachedFont* font = graphics.FindFont(style);
    const auto px = [this](int logical) { return graphics.ToPhysical(logical); };
    for (int i = 0; i < static_cast<int>(level.rows.size()); ++i)
    {
        const Row& row = level.rows[i];
        if ((row.flags & IPopupMenuItem::kSeparator) != 0)
        {
            const int middle = (row.top + row.bottom) / 2;
            X11Window::FillRect(bitmap, px(4), middle, level.width - px(4), middle + px(1),
                                kSeparator);
            continue;
        }
        const bool lit = i == level.highlighted;
        if (lit)
            X11Window::FillRect(bitmap, px(2), row.top, level.width - px(2), row.bottom,
                                kHighlight);
        const std::uint32_t colour = (row.flags & IPopupMenuItem::kGrayed) != 0 ? kGrayedText
                                     : lit                                      ? kHighlightText
                                                                                : kText;
        const LICE_pixel mark = colour;
        if ((row.flags & IPopupMenuItem::kChecked) != 0)
        {
            // A check mark: a short stroke down to the right, then a long one up.
            const int cy = (row.top + row.bottom) / 2;
            // Logical columns 7 to 9 have their tops at cy - 1 down to cy + 1, then columns 10 to
            // 15 climb from cy + 1 to cy - 4. Each is two pixels high, and all fit in the 22 of
            // kCheckMargin.
            for (int k = 0; k < 3; ++k)
                X11Window::FillRect(bitmap, px(7 + k), cy + px(k - 1), px(8 + k), cy + px(k + 1),
                                    mark);
            for (int k = 0; k < 6; ++k)
                X11Window::FillRect(bitmap, px(10 + k), cy + px(1 - k), px(11 + k), cy + px(3 - k),
                                    mark);
        }
        if (row.submenu != nullptr)
        {
            // An arrow pointing right.
            const int cy = (row.top + row.bottom) / 2;
            for (int k = 0; k < 4; ++k)
                X11Window::FillRect(bitmap, level.width - px(14 - k), cy - px(3 - k),
                                    level.width - px(13 - k), cy + px(4 - k), mark);
        }
        if (font != nullptr)
        {
            font->SetTextColor(colour);
            LICE_Rect r{px(kCheckMargin), row.top + px(kRowPadding / 2),
                        level.width - px(kArrowMargin), row.bottom};
            font->DrawText(&bitmap, row.text.c_str(), -1, &r, LICE_DT_NOCLIP);
        }
    }
    window.Put(bitmap, LICE_Rect{0, 0, level.width, level.height}, level.handle);
}

bool X11PopupMenu::Hit(int screenX, int screenY, int& levelIdx, int& rowIdx) const
{
    // Deepest first, because a submenu can overlap its parent and lies above it. Separators leave
    // rowIdx at -1.
    for (int l = static_cast<int>(levels.size()) - 1; l >= 0; --l)
    {
        const Level& level = levels[l];
        const int x = screenX - level.x;
        const int y = screenY - level.y;
        if (x < 0 || y < 0 || x >= level.width || y >= level.height)
            continue;
        levelIdx = l;
        rowIdx = -1;
        for (int r = 0; r < static_cast<int>(level.rows.size()); ++r)
        {
            if (y >= level.rows[r].top && y < level.rows[r].bottom &&
                (level.rows[r].flags & IPopupMenuItem::kSeparator) == 0)
                rowIdx = r;
        }
        return true;
    }
    return false;
}

void X11PopupMenu::Highlight(int levelIdx, int rowIdx, bool openSubmenu)
{
    Level& level = levels[levelIdx];
    const bool same = level.highlighted == rowIdx;
    if (!same)
    {
        level.highlighted = rowIdx;
        DrawLevel(level);
    }
    const Row& row = level.rows[rowIdx];
    const bool submenuOpen =
        levelIdx + 1 < static_cast<int>(levels.size()) && levels[levelIdx + 1].menu == row.submenu;
    // This row's submenu is already open, so only the levels below that one are closed and the
    // submenu isn't opened again. A row without a submenu can't match, as an open level's menu is
    // never null.
    if (submenuOpen)
    {
        CloseLevelsAfter(levelIdx + 1);
        return;
    }
    CloseLevelsAfter(levelIdx);
    if (openSubmenu && row.submenu != nullptr && (row.flags & IPopupMenuItem::kGrayed) == 0 &&
        (row.flags & IPopupMenuItem::kDisabled) == 0)
        OpenLevel(*row.submenu, level.x + level.width - 2, level.y + row.top, level.x);
}

void X11PopupMenu::Move(int step)
{
    Level& level = levels.back();
    const int count = static_cast<int>(level.rows.size());
    int row = level.highlighted;
    for (int tries = 0; tries < count; ++tries)
    {
        // Without a highlight, down starts at the first row and up at the last. Adding count keeps
        // the remainder from going negative: with 5 rows, up from row 0 gives (0 - 1 + 5) % 5 = 4.
        // `tries` ends the search in a menu of separators only.
        row = row < 0 ? (step > 0 ? 0 : count - 1) : (row + step + count) % count;
        if ((level.rows[row].flags & IPopupMenuItem::kSeparator) == 0)
        {
            // Keyboard movement highlights a submenu's row without opening it; Right, Enter or
            // space does that through Activate. Grayed rows are stopped at too.
            Highlight(static_cast<int>(levels.size()) - 1, row, false);
            return;
        }
    }
}

bool X11PopupMenu::Activate(int levelIdx, int rowIdx)
{
    const Row& row = levels[levelIdx].rows[rowIdx];
    if (row.submenu != nullptr)
    {
        Highlight(levelIdx, rowIdx, true);
        if (static_cast<int>(levels.size()) > levelIdx + 1)
            Move(1); // into the submenu's first item
        return false;
    }
    if (!Selectable(row.flags))
        return false;
    int itemIdx = -1;
    IPopupMenu* holder = MenuOfId(FirstId(*levels[levelIdx].menu) + row.itemIdx, itemIdx);
    if (holder != nullptr)
    {
        holder->SetChosenItemIdx(itemIdx);
        chosen = holder;
    }
    done = true;
    return true;
}
