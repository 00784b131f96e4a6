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

tresult PLUGIN_API HostPlugFrame::resizeView(IPlugView* view, ViewRect* newSize)
{
    if (newSize == nullptr)
        return kInvalidArgument;
    std::lock_guard<std::mutex> lock(mutex);
    resizes.push_back({view, *newSize});
    return answer;
}
} // namespace vst3host
