/*
 * One mutex guards the list of requests, the preset answer and the run loop, so settings can
 * change while a plug-in calls in from another thread. resizeView records the request and copies
 * its settings in one locked step, then acts on those copies.
 */
#include "HostPlugFrame.h"

using namespace Steinberg;

namespace vst3host
{
std::vector<HostPlugFrame::Resize> HostPlugFrame::Resizes() const
{
    std::lock_guard<std::mutex> lock(mutex);
    return resizes;
}

void HostPlugFrame::SetResult(tresult result)
{
    std::lock_guard<std::mutex> lock(mutex);
    answer = result;
}

void HostPlugFrame::SetRunLoop(Linux::IRunLoop* loop)
{
    std::lock_guard<std::mutex> lock(mutex);
    runLoop = InterfacePtr<Linux::IRunLoop>::Share(loop);
}

tresult PLUGIN_API HostPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    tresult result = kResultOk;
    bool answerView = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        resizes.push_back({view, *newSize});
        result = answer;
        answerView = callOnSize && result == kResultOk && view != nullptr;
    }
    // Called with the lock released: an onSize that asks for another resize would otherwise lock
    // the same non-recursive mutex again.
    if (answerView)
    {
        ViewRect given = *newSize;
        view->onSize(&given);
    }
    return result;
}

void HostPlugFrame::AnswerWithOnSize(bool on)
{
    std::lock_guard<std::mutex> lock(mutex);
    callOnSize = on;
}

tresult PLUGIN_API HostPlugFrame::queryInterface(const TUID queried, void** obj)
{
    if (obj != nullptr && iidEqual(queried, Linux::IRunLoop::iid))
    {
        std::lock_guard<std::mutex> lock(mutex);
        *obj = runLoop.get();
        if (runLoop.get() == nullptr)
            return kNoInterface;
        // Added under the lock, so a concurrent SetRunLoop cannot drop the frame's reference
        // before the caller has its own.
        runLoop->addRef();
        return kResultOk;
    }
    return HostObject<IPlugFrame>::queryInterface(queried, obj);
}
} // namespace vst3host
