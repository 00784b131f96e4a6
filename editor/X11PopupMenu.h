#pragma once
#include "editor/IPopupMenu.h"
#include "editor/ITextStyle.h"

#include <memory>
#include <string>
#include <vector>

class IGraphics;
class LICE_SysBitmap;
class X11Window;

// A popup menu of the editor's own on X11: each open level is an override-redirect window of
// the editor's connection, drawn with the kit, above the host's windows. Items are shown with
// the menu's numbering ("1: ", "01: ", "001: " before the text), separators, check marks, grayed
// and disabled items, and submenus that open beside their item.
//
// Command ids run from 0 across the whole tree in building order: a menu's own items take the
// next ids in order, then each submenu numbers its items from where the counter then stands. A
// chosen id is mapped back by walking the menus in that order, as the native menus do.
//
// Run grabs the pointer and keyboard and runs a local event loop on the editor's X connection
// only (the host's loop waits meanwhile, as under a native modal menu): the mouse chooses by
// releasing a button over an item, the keyboard with Up, Down, Right (into a submenu), Left (out
// of one), Enter or space; Escape closes the deepest level, and a press outside every level
// dismisses the menu. After two minutes without input the menu closes by itself, so a lost
// grab can't hold the host's thread for ever; when another client holds the pointer, the menu
// is not shown and nothing is chosen. [the host's UI thread]
class X11PopupMenu
{
public:
    // Borrows all three for its life.
    X11PopupMenu(X11Window& window, IGraphics& graphics, IPopupMenu& menu);
    ~X11PopupMenu();
    X11PopupMenu(const X11PopupMenu&) = delete;
    X11PopupMenu& operator=(const X11PopupMenu&) = delete;

    // Shows the menu with its top left corner at (screenX, screenY) until a choice or dismissal.
    // Returns the menu (the top one or a submenu) holding the chosen item, with its chosen index
    // set, or null.
    IPopupMenu* Run(int screenX, int screenY);

    // An item's text as shown, with the number its menu's style gives it (counted from 1).
    static std::string ShownText(const IPopupMenu& menu, int itemIdx);
    // The command id of each menu's first item, in building order.
    int FirstId(const IPopupMenu& menu) const;
    // The menu holding command id `id` and the item's index in it (null when out of range).
    IPopupMenu* MenuOfId(int id, int& itemIdx) const;

private:
    struct Row
    {
        std::string text;
        int flags = 0;
        int itemIdx = 0;
        IPopupMenu* submenu = nullptr;
        int top = 0;
        int bottom = 0;
    };
    struct Level
    {
        IPopupMenu* menu = nullptr;
        std::vector<Row> rows;
        unsigned long handle = 0;
        std::unique_ptr<LICE_SysBitmap> bitmap;
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        int highlighted = -1;
    };

    void Number(IPopupMenu& menu);
    bool OpenLevel(IPopupMenu& menu, int x, int y, int besideLeft);
    void CloseLevelsAfter(int levelIdx);
    void DrawLevel(Level& level);
    // The level and row under a screen point (row −1: on the level but not on a row).
    bool Hit(int screenX, int screenY, int& levelIdx, int& rowIdx) const;
    void Highlight(int levelIdx, int rowIdx, bool openSubmenu);
    void Move(int step);
    // Chooses the row (true) or opens its submenu; false for rows that can't be chosen.
    bool Activate(int levelIdx, int rowIdx);

    X11Window& window;
    IGraphics& graphics;
    IPopupMenu& top;
    ITextStyle style;
    std::vector<IPopupMenu*> order; // building order
    std::vector<int> firstIds;      // per menu of `order`
    std::vector<Level> levels;      // open levels, the top menu first
    IPopupMenu* chosen = nullptr;
    bool done = false;
};
