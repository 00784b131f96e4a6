#pragma once
#include "HostObject.h"
#include "InterfacePtr.h"
#include "vst3/api/IPlugView.h"
#include "vst3/api/IRunLoop.h"

#include <mutex>
#include <vector>

namespace vst3host
{
// The host's frame around an editor view. Records every resizeView request and answers it with
// the result set here (kResultOk unless changed); with AnswerWithOnSize it also calls the view's
// onSize with the new size before returning, as many hosts do, when the result is kResultOk. Asked
// for Linux::IRunLoop, it hands out the run loop given to SetRunLoop (with a reference for the
// caller), as Linux hosts do; without one it has no such interface.
// [any thread: recording is locked]
class HostPlugFrame : public HostObject<Steinberg::IPlugFrame>
{
public:
    struct Resize
    {
        Steinberg::IPlugView* view; // as passed; compared, never used
        Steinberg::ViewRect rect;
    };

    std::vector<Resize> Resizes() const;
    void SetResult(Steinberg::tresult result);
    void AnswerWithOnSize(bool on);
    // The frame keeps a reference of its own to the loop; null takes the interface away again.
    void SetRunLoop(Steinberg::Linux::IRunLoop* loop);

    // A null `newSize` is refused with kInvalidArgument and not recorded.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID queried,
                                                 void** obj) override;

private:
    mutable std::mutex mutex;
    std::vector<Resize> resizes;
    Steinberg::tresult answer = Steinberg::kResultOk;
    bool callOnSize = false;
    InterfacePtr<Steinberg::Linux::IRunLoop> runLoop;
};
} // namespace vst3host
