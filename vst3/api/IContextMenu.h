#pragma once
#include "FUnknown.h"
#include "IPlugView.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
struct IContextMenuItem
{
    enum Flags
    {
        kIsSeparator = 1 << 0,
        kIsDisabled = 1 << 1,
        kIsChecked = 1 << 2,
        kIsGroupStart = 1 << 3 | kIsDisabled,
        kIsGroupEnd = 1 << 4 | kIsSeparator
    };

    String128 name;
    int32 tag;
    int32 flags; // Flags
};

static_assert(sizeof(IContextMenuItem) == 264 && alignof(IContextMenuItem) == 4 &&
                  offsetof(IContextMenuItem, tag) == 256,
              "IContextMenuItem layout");

// Receives the tag of a chosen menu item; implemented by whoever adds the item.
class IContextMenuTarget : public FUnknown
{
public:
    virtual tresult PLUGIN_API executeMenuItem(int32 tag) = 0;

    static constexpr Uid iid = makeUid(0x3CDF2E75, 0x85D34144, 0xBF86D36B, 0xD7C4894D);
};

// A host context menu, e.g. for one parameter. [UI thread]
class IContextMenu : public FUnknown
{
public:
    using Item = IContextMenuItem;

    virtual int32 PLUGIN_API getItemCount() = 0;
    virtual tresult PLUGIN_API getItem(int32 index, Item& item, IContextMenuTarget** target) = 0;
    virtual tresult PLUGIN_API addItem(const Item& item, IContextMenuTarget* target) = 0;
    virtual tresult PLUGIN_API removeItem(const Item& item, IContextMenuTarget* target) = 0;
    // Coordinates relative to the top-left corner of the plug-in view.
    virtual tresult PLUGIN_API popup(UCoord x, UCoord y) = 0;

    static constexpr Uid iid = makeUid(0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D);
};

// Queried from the component handler.
class IComponentHandler3 : public FUnknown
{
public:
    // `paramID` may be null. The menu carries one reference the caller releases.
    virtual IContextMenu* PLUGIN_API createContextMenu(IPlugView* plugView,
                                                       const ParamID* paramID) = 0;

    static constexpr Uid iid = makeUid(0x69F11617, 0xD26B400D, 0xA4B6B964, 0x7B6EBBAB);
};
} // namespace Vst
} // namespace Steinberg
