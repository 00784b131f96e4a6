#pragma once
#include "HostObject.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IEditController.h"

#include <functional>
#include <mutex>
#include <vector>

namespace vst3host
{
// The host's receiver of parameter edits. Records every beginEdit, performEdit and endEdit in
// call order, every restartComponent, and (through IComponentHandler3, answered only when
// enabled) every context-menu request and popup, so tests can check what a plug-in told its host.
// Every call returns kResultOk. [any thread: recording is locked]
class HostComponentHandler
    : public HostObject<Steinberg::Vst::IComponentHandler, Steinberg::Vst::IComponentHandler3>
{
public:
    struct Edit
    {
        enum Kind
        {
            kBegin,
            kPerform,
            kEnd
        };
        Kind kind;
        Steinberg::Vst::ParamID id;
        Steinberg::Vst::ParamValue value; // performEdit only, else 0
    };
    struct MenuRequest
    {
        Steinberg::IPlugView* view; // as passed; compared, never used
        bool hasParam;
        Steinberg::Vst::ParamID id;
    };
    struct Popup
    {
        Steinberg::UCoord x;
        Steinberg::UCoord y;
    };

    explicit HostComponentHandler(bool offerContextMenus = true);

    std::vector<Edit> Edits() const;
    std::vector<Steinberg::int32> Restarts() const;
    std::vector<MenuRequest> MenuRequests() const;
    std::vector<Popup> Popups() const;
    void Clear();
    // Runs after every recorded performEdit, as a host that acts on an edit at once (null: none).
    void SetPerformHook(std::function<void()> hook);

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;
    // A new empty HostContextMenu (one reference for the caller) whose popups are recorded here.
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(
        Steinberg::IPlugView* plugView, const Steinberg::Vst::ParamID* paramID) override;

    // [called by HostContextMenu]
    void RecordPopup(Steinberg::UCoord x, Steinberg::UCoord y);

protected:
    void* FindInterface(const Steinberg::TUID queried) override;

private:
    const bool menus;
    mutable std::mutex mutex;
    std::vector<Edit> edits;
    std::vector<Steinberg::int32> restarts;
    std::vector<MenuRequest> menuRequests;
    std::vector<Popup> popups;
    std::function<void()> performHook;
};
} // namespace vst3host
