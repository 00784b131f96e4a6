#pragma once
#include "HostComponentHandler.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace vst3host
{
// A component handler that checks a plug-in's edit notices as they arrive instead of recording
// them, so that it can listen for hours in constant memory. The gesture rules:
// - beginEdit opens the gesture of its parameter; a second beginEdit while it is open is a break;
// - endEdit closes it; an endEdit without an open gesture is a break;
// - every performEdit value is finite and within [0, 1], else a break;
// - where the caller knows that no gesture may be open any more (the view was removed, every
//   mouse button is up) it says so with ExpectNoOpenGesture: each gesture still open is a break.
// A performEdit outside a gesture is counted, not a break: the rules above don't forbid it.
// Context-menu requests (IComponentHandler3, when offered) are counted; of the records the base
// class keeps only the last request and its popup. [any thread: locked]
class HostGestureChecker : public HostComponentHandler
{
public:
    struct Counts
    {
        std::int64_t begins = 0;
        std::int64_t performs = 0;
        std::int64_t performsOutsideGesture = 0;
        std::int64_t ends = 0;
        std::int64_t menuRequests = 0;
    };

    explicit HostGestureChecker(bool offerContextMenus = true);

    Counts Totals() const;
    std::int64_t Breaks() const;
    // The description of the first break ("" while there is none).
    std::string FirstBreak() const;
    // Whether some parameter's gesture is open now.
    bool GestureOpen() const;
    // Every gesture still open is a break (`when` ends its description) and is closed here.
    void ExpectNoOpenGesture(const char* when);
    // Runs after every performEdit with its parameter and value, outside the lock, as a host
    // that passes edits on to the audio processor (null: none). Set it before the plug-in edits.
    void SetPerformSink(std::function<void(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue)>);

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id,
                                              Steinberg::Vst::ParamValue valueNormalized) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::Vst::IContextMenu* PLUGIN_API createContextMenu(
        Steinberg::IPlugView* plugView, const Steinberg::Vst::ParamID* paramID) override;

private:
    // [lock held]
    void Break(const std::string& description);
    bool IsOpen(Steinberg::Vst::ParamID id) const;

    mutable std::mutex lock;
    Counts counts;
    std::int64_t breaks = 0;
    std::string firstBreak;
    std::vector<Steinberg::Vst::ParamID> open; // the parameters whose gesture is open
    std::function<void(Steinberg::Vst::ParamID, Steinberg::Vst::ParamValue)> sink;
};
} // namespace vst3host
