/*
 * Checks a plug-in's edit notices against a list of open gestures, keeping totals and the text of
 * the first violation rather than a log. The three edit overrides don't call their base versions,
 * so no edit is recorded there. Notices and queries take the same mutex, and a violation is
 * counted without changing the kResultOk answer.
 */
#include "HostGestureChecker.h"

#include <algorithm>
#include <cmath>

using namespace Steinberg;

namespace vst3host
{
HostGestureChecker::HostGestureChecker(bool offerContextMenus)
    : HostComponentHandler(offerContextMenus)
{
    // Room for 16 gestures up front spares reallocation in normal use; it is no limit.
    open.reserve(16);
}

HostGestureChecker::Counts HostGestureChecker::Totals() const
{
    std::lock_guard<std::mutex> guard(lock);
    return counts;
}

std::int64_t HostGestureChecker::Breaks() const
{
    std::lock_guard<std::mutex> guard(lock);
    return breaks;
}

std::string HostGestureChecker::FirstBreak() const
{
    std::lock_guard<std::mutex> guard(lock);
    return firstBreak;
}

bool HostGestureChecker::GestureOpen() const
{
    std::lock_guard<std::mutex> guard(lock);
    return !open.empty();
}

void HostGestureChecker::ExpectNoOpenGesture(const char* when)
{
    std::lock_guard<std::mutex> guard(lock);
    for (const Vst::ParamID id : open)
        Break("beginEdit of parameter " + std::to_string(id) + " without endEdit " + when);
    // Emptied so that the next check doesn't report the same gestures again; a late endEdit for
    // one of them is then a break of its own.
    open.clear();
}

void HostGestureChecker::SetPerformSink(std::function<void(Vst::ParamID, Vst::ParamValue)> target)
{
    std::lock_guard<std::mutex> guard(lock);
    sink = std::move(target);
}

tresult PLUGIN_API HostGestureChecker::beginEdit(Vst::ParamID id)
{
    std::lock_guard<std::mutex> guard(lock);
    ++counts.begins;
    // A duplicate is not stored twice: begin 7, begin 7, end 7 gives one break and leaves nothing
    // open.
    if (IsOpen(id))
        Break("second beginEdit of parameter " + std::to_string(id));
    else
        open.push_back(id);
    return kResultOk;
}

tresult PLUGIN_API HostGestureChecker::performEdit(Vst::ParamID id, Vst::ParamValue value)
{
    // Copied under the lock but called after it is released, since a sink that calls back into
    // this checker would otherwise deadlock on the non-recursive mutex.
    std::function<void(Vst::ParamID, Vst::ParamValue)> target;
    {
        std::lock_guard<std::mutex> guard(lock);
        ++counts.performs;
        if (!IsOpen(id))
            ++counts.performsOutsideGesture;
        if (!(std::isfinite(value) && value >= 0.0 && value <= 1.0))
            Break("performEdit of parameter " + std::to_string(id) + " with " +
                  std::to_string(value));
        target = sink;
    }
    // A value that broke the range rule is still passed on unchanged.
    if (target)
        target(id, value);
    return kResultOk;
}

tresult PLUGIN_API HostGestureChecker::endEdit(Vst::ParamID id)
{
    std::lock_guard<std::mutex> guard(lock);
    ++counts.ends;
    const auto found = std::find(open.begin(), open.end(), id);
    if (found == open.end())
        Break("endEdit of parameter " + std::to_string(id) + " without beginEdit");
    else
        open.erase(found);
    return kResultOk;
}

Vst::IContextMenu* PLUGIN_API HostGestureChecker::createContextMenu(IPlugView* plugView,
                                                                    const Vst::ParamID* paramID)
{
    {
        std::lock_guard<std::mutex> guard(lock);
        ++counts.menuRequests;
    }
    // Must come before the base call, or the new request's record would be dropped too.
    Clear();
    return HostComponentHandler::createContextMenu(plugView, paramID);
}

void HostGestureChecker::Break(const std::string& description)
{
    if (breaks++ == 0)
        firstBreak = description;
}

bool HostGestureChecker::IsOpen(Vst::ParamID id) const
{
    return std::find(open.begin(), open.end(), id) != open.end();
}
} // namespace vst3host
