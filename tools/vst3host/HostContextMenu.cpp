/*
 * Keeps items with their targets in the order added, so an item's index is its position and shifts
 * down when an earlier one is removed. Entries hold references to their targets, and popup leaves
 * them untouched.
 */
#include "HostContextMenu.h"

using namespace Steinberg;

namespace vst3host
{
HostContextMenu::HostContextMenu(HostComponentHandler* owner)
    : handler(InterfacePtr<HostComponentHandler>::Share(owner))
{
}

int32 PLUGIN_API HostContextMenu::getItemCount()
{
    return static_cast<int32>(entries.size());
}

tresult PLUGIN_API HostContextMenu::getItem(int32 index, Item& item,
                                            Vst::IContextMenuTarget** target)
{
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size())
        return kResultFalse;
    const Entry& entry = entries[static_cast<std::size_t>(index)];
    item = entry.item;
    // A caller that wants only the item may pass a null target. Otherwise the added reference
    // keeps the target alive even after its entry is removed.
    if (target != nullptr)
    {
        *target = entry.target.get();
        if (*target != nullptr)
            (*target)->addRef();
    }
    return kResultOk;
}

tresult PLUGIN_API HostContextMenu::addItem(const Item& item, Vst::IContextMenuTarget* target)
{
    entries.push_back({item, InterfacePtr<Vst::IContextMenuTarget>::Share(target)});
    return kResultOk;
}

tresult PLUGIN_API HostContextMenu::removeItem(const Item& item, Vst::IContextMenuTarget* target)
{
    for (auto it = entries.begin(); it != entries.end(); ++it)
    {
        // Other item fields are ignored. A null target matches only an entry that has none.
        if (it->item.tag == item.tag && it->target.get() == target)
        {
            // Erasing invalidates the iterator, so the loop must end here; later duplicates stay.
            entries.erase(it);
            return kResultOk;
        }
    }
    return kResultFalse;
}

tresult PLUGIN_API HostContextMenu::popup(UCoord x, UCoord y)
{
    handler->RecordPopup(x, y);
    return kResultOk;
}
} // namespace vst3host
