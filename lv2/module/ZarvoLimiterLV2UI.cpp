// The LV2 UI library: the limiter on the UI binding, with the X11 editor, and the entry point
// hosts look for.
#include "lv2/module/ZarvoLimiterLV2.h"
#include "plugin/ZarvoLimiterImpl.h"

#include <atomic>
#include <cmath>
#include <string>

template class ZarvoLimiterOn<IPlugLV2UI>;

void ZarvoLimiterLV2UI::OutputValueArrived(int paramIdx, double plain)
{
    // The meter's reading is 1 − gain; the reading arrives as −20·log10(gain) dB.
    if (paramIdx == kGainReduction && plain > 0.0)
        ReductionMeter()->Publish(static_cast<float>(1.0 - std::pow(10.0, -plain / 20.0)));
}

namespace
{
// The open UIs of this library: the editor's process-wide caches go with the last one, since
// an LV2 UI library has no exit function of its own.
std::atomic<int> openUis{0};

struct CountedUi final : ZarvoLimiterLV2UI
{
    CountedUi() { ++openUis; }
    ~CountedUi() override
    {
        CloseEditor();
        if (--openUis == 0)
            IGraphics::ReleaseCaches();
    }
};

const std::string kUiUri = std::string(kZarvoLV2Uri) + "#ui";
} // namespace

// [UI thread] The bundle's one UI at index 0.
extern "C" LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor(std::uint32_t index)
{
    return index == 0 ? IPlugLV2UIDescriptor<CountedUi>::Get(kUiUri.c_str()) : nullptr;
}
