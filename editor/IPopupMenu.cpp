/*
 * Builds a menu as a vector of items, each owning its submenu, so destroying a menu frees the
 * whole tree below it.
 */
#include "editor/IPopupMenu.h"

#include <utility>

IPopupMenuItem::IPopupMenuItem(const char* itemText, int itemFlags, std::unique_ptr<IPopupMenu> sub)
    : text(itemText != nullptr ? itemText : ""), submenu(std::move(sub)), flags(itemFlags)
{
}

// These are defaulted here because the header declares the item while IPopupMenu is still
// incomplete, and unique_ptr needs the full type to delete it.
IPopupMenuItem::IPopupMenuItem(IPopupMenuItem&&) noexcept = default;
IPopupMenuItem& IPopupMenuItem::operator=(IPopupMenuItem&&) noexcept = default;
IPopupMenuItem::~IPopupMenuItem() = default;

IPopupMenuItem& IPopupMenu::AddItem(const char* text, int flags,
                                    std::unique_ptr<IPopupMenu> submenu)
{
    items.emplace_back(text, flags, std::move(submenu));
    // The reference holds only until the next AddItem, which may move the items.
    return items.back();
}

IPopupMenuItem* IPopupMenu::Item(int idx)
{
    if (idx < 0 || idx >= ItemCount())
        return nullptr;
    return &items[static_cast<std::size_t>(idx)];
}

const IPopupMenuItem* IPopupMenu::Item(int idx) const
{
    if (idx < 0 || idx >= ItemCount())
        return nullptr;
    return &items[static_cast<std::size_t>(idx)];
}
