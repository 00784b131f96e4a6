// The LV2 DSP library: the limiter on the DSP binding, and the entry point hosts look for. The
// editor of this instance is never shown (the UI library has its own), so it is the windowless
// one and the library needs no window system.
#define ZARVO_HEADLESS_EDITOR
#include "lv2/module/ZarvoLimiterLV2.h"

#include "ZarvoVersion.h"
#include "plugin/ZarvoLimiterImpl.h"

template class ZarvoLimiterOn<IPlugLV2>;

LV2BundleDescription ZarvoLV2Bundle()
{
    LV2BundleDescription bundle;
    bundle.pluginUri = kZarvoLV2Uri;
    bundle.pluginClass = "LimiterPlugin";
    bundle.licenseUri = "urn:vostrel:license:proprietary";
    bundle.licenseText = "Proprietary: copyright Vostrel, all rights reserved";
    bundle.dspBinary = "ZarvoLimiter.so";
    bundle.uiBinary = "ZarvoLimiter_ui.so";
    bundle.pluginFile = "ZarvoLimiter.ttl";
    bundle.presetsFile = "presets.ttl";
    bundle.minorVersion = ZARVO_VERSION_MINOR;
    bundle.microVersion = ZARVO_VERSION_PATCH;
    return bundle;
}

// [any thread] The bundle's one plug-in at index 0.
extern "C" LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor(std::uint32_t index)
{
    return index == 0 ? IPlugLV2Descriptor<ZarvoLimiterLV2>::Get(kZarvoLV2Uri) : nullptr;
}
