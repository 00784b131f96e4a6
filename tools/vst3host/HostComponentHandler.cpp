/*
 * Logs what a plug-in tells its host in four lists behind one mutex. The list getters return
 * copies made under the lock, so a test can inspect them while further calls arrive. Popups come
 * back indirectly: createContextMenu makes a menu that refers to this handler, and the menu's
 * popup calls RecordPopup. Clear empties the lists but keeps the perform hook.
 */
#include "HostComponentHandler.h"

#include "HostContextMenu.h"

using namespace Steinberg;

namespace vst3host
{
HostComponentHandler::HostComponentHandler(bool offerContextMenus) : menus(offerContextMenus) {}

std::vector<HostComponentHandler::Edit> HostComponentHandler::Edits() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return edits;
}

std::vector<int32> HostComponentHandler::Restarts() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return restarts;
}

std::vector<HostComponentHandler::MenuRequest> HostComponentHandler::MenuRequests() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return menuRequests;
}

std::vector<HostComponentHandler::Popup> HostComponentHandler::Popups() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return popups;
}

void HostComponentHandler::Clear()
{
    std::lock_guard<std::mutex> lock(mutex);
    edits.clear();
    restarts.clear();
    menuRequests.clear();
    popups.clear();
}

tresult PLUGIN_API HostComponentHandler::beginEdit(Vst::ParamID id)
{
    std::lock_guard<std::mutex> lock(mutex);
    edits.push_back({Edit::kBegin, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API HostComponentHandler::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    std::function<void()> hook;
    {
        std::lock_guard<std::mutex> lock(mutex);
        edits.push_back({Edit::kPerform, id, value});
        // The hook is copied under the lock and run after it is released, because it may call back
        // into this handler, for example Edits, and one thread cannot lock a std::mutex twice. A
        // hook that SetPerformHook has just replaced may therefore still run once.
        hook = performHook;
    }
    if (hook)
        hook();
    return kResultOk;
}

void HostComponentHandler::SetPerformHook(std::function<void()> hook)
{
    std::lock_guard<std::mutex> lock(mutex);
    performHook = std::move(hook);
}

tresult PLUGIN_API HostComponentHandler::endEdit(Vst::ParamID id)
{
    std::lock_guard<std::mutex> lock(mutex);
    edits.push_back({Edit::kEnd, id, 0.0});
    return kResultOk;
}

tresult PLUGIN_API HostComponentHandler::restartComponent(int32 flags)
{
    std::lock_guard<std::mutex> lock(mutex);
    restarts.push_back(flags);
    return kResultOk;
}

Vst::IContextMenu* PLUGIN_API HostComponentHandler::createContextMenu(IPlugView* plugView,
                                                                      const Vst::ParamID* paramID)
{
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Null paramID is recorded as id 0 with hasParam false, which tells it apart from a
        // request for parameter 0.
        menuRequests.push_back({plugView, paramID != nullptr, paramID ? *paramID : 0});
    }
    return new HostContextMenu(this);
}

void HostComponentHandler::RecordPopup(UCoord x, UCoord y)
{
    std::lock_guard<std::mutex> lock(mutex);
    popups.push_back({x, y});
}

void* HostComponentHandler::FindInterface(const TUID queried)
{
    // Null here makes queryInterface answer kNoInterface, as a host without context menus would.
    // The flag is const, so it is read without the lock.
    if (!menus && iidEqual(queried, Vst::IComponentHandler3::iid))
        return nullptr;
    return HostObject::FindInterface(queried);
}
} // namespace vst3host
