#pragma once
#include "HostComponentHandler.h"
#include "HostObject.h"
#include "InterfacePtr.h"
#include "vst3/api/IContextMenu.h"

#include <vector>

namespace vst3host
{
// A context menu that keeps the items added to it and reports each popup to the handler that
// made it (it holds a reference to that handler). popup shows nothing and chooses no item.
class HostContextMenu : public HostObject<Steinberg::Vst::IContextMenu>
{
public:
    explicit HostContextMenu(HostComponentHandler* owner);

    Steinberg::int32 PLUGIN_API getItemCount() override;
    // The target is handed out with a reference for the caller (null when the item has none).
    Steinberg::tresult PLUGIN_API getItem(Steinberg::int32 index, Item& item,
                                          Steinberg::Vst::IContextMenuTarget** target) override;
    Steinberg::tresult PLUGIN_API addItem(const Item& item,
                                          Steinberg::Vst::IContextMenuTarget* target) override;
    // Removes the first item with the same tag and target.
    Steinberg::tresult PLUGIN_API removeItem(const Item& item,
                                             Steinberg::Vst::IContextMenuTarget* target) override;
    Steinberg::tresult PLUGIN_API popup(Steinberg::UCoord x, Steinberg::UCoord y) override;

private:
    struct Entry
    {
        Item item;
        InterfacePtr<Steinberg::Vst::IContextMenuTarget> target;
    };

    InterfacePtr<HostComponentHandler> handler;
    std::vector<Entry> entries;
};
} // namespace vst3host
