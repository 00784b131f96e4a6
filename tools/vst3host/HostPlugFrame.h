#pragma once
#include "HostObject.h"
#include "vst3/api/IPlugView.h"

#include <mutex>
#include <vector>

namespace vst3host
{
// The host's frame around an editor view. Records every resizeView request and answers it with
// the result set here (kResultOk unless changed); it does not call the view back.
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

    // A null `newSize` is refused with kInvalidArgument and not recorded.
    Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view,
                                             Steinberg::ViewRect* newSize) override;

private:
    mutable std::mutex mutex;
    std::vector<Resize> resizes;
    Steinberg::tresult answer = Steinberg::kResultOk;
};
} // namespace vst3host
