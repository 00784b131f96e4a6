#pragma once
#include "lv2/IPlugLV2.h"
#include "lv2/IPlugLV2UI.h"
#include "lv2/LV2Turtle.h"
#include "plugin/ZarvoLimiter.h"

// The limiter as the LV2 bundle offers it: the DSP instance (ZarvoLimiterLV2, in
// ZarvoLimiter.so) and the editor's instance (ZarvoLimiterLV2UI, in ZarvoLimiter_ui.so), with
// the bundle's URIs and file names.
extern template class ZarvoLimiterOn<IPlugLV2>;
extern template class ZarvoLimiterOn<IPlugLV2UI>;

using ZarvoLimiterLV2 = ZarvoLimiterOn<IPlugLV2>;

// The UI's copy of the limiter: the Gain Reduction the DSP instance reports (dB) lights the
// editor's meter, as the audio thread's reading does in a VST3 host.
class ZarvoLimiterLV2UI : public ZarvoLimiterOn<IPlugLV2UI>
{
public:
    void OutputValueArrived(int paramIdx, double plain) override;
};

// The plug-in's URI: its own, stable across versions.
inline constexpr const char* kZarvoLV2Uri = "urn:vostrel:zarvolimiter";

// The bundle's description for the Turtle writer, with the version of ZarvoVersion.h.
LV2BundleDescription ZarvoLV2Bundle();
