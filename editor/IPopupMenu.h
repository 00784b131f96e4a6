#pragma once
#include <memory>
#include <string>
#include <vector>

class IPopupMenu;

// One entry of a popup menu: a text, or a separator, or a submenu.
struct IPopupMenuItem
{
    enum : int
    {
        kGrayed = 1,    // shown grayed and not selectable
        kDisabled = 2,  // not selectable
        kChecked = 4,   // shown with a check mark
        kSeparator = 8, // a separator line instead of a text
    };

    std::string text;
    std::unique_ptr<IPopupMenu> submenu; // owned; null for a plain entry
    int flags = 0;

    IPopupMenuItem(const char* itemText, int itemFlags, std::unique_ptr<IPopupMenu> sub = nullptr);
    IPopupMenuItem(IPopupMenuItem&&) noexcept;
    IPopupMenuItem& operator=(IPopupMenuItem&&) noexcept;
    ~IPopupMenuItem();
};

// A popup menu: its items in order, how they are numbered when shown, and the item chosen.
class IPopupMenu
{
public:
    enum : int
    {
        kNumberNone = 0,  // "text"
        kNumberPlain = 1, // "1: text"
        kNumberTwo = 2,   // "01: text"
        kNumberThree = 3, // "001: text"
    };

    explicit IPopupMenu(int numberingStyle = kNumberNone) : numbering(numberingStyle) {}

    // Appends an item; a null text counts as empty. Returns the new item.
    IPopupMenuItem& AddItem(const char* text, int flags = 0,
                            std::unique_ptr<IPopupMenu> submenu = nullptr);
    void AddSeparator() { AddItem("", IPopupMenuItem::kSeparator); }

    int ItemCount() const { return static_cast<int>(items.size()); }
    // The item, or null outside 0 .. ItemCount() − 1.
    IPopupMenuItem* Item(int idx);
    const IPopupMenuItem* Item(int idx) const;
    int Numbering() const { return numbering; }
    // The index of the chosen item within this menu, −1 until a choice.
    int ChosenItemIdx() const { return chosen; }
    void SetChosenItemIdx(int idx) { chosen = idx; }

private:
    int numbering = kNumberNone;
    int chosen = -1;
    std::vector<IPopupMenuItem> items;
};
