#include "module/PluginFactory.h"

#include "ZarvoVersion.h"
#include "framework/FourCharCode.h"
#include "framework/IPlugLock.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3/api/CPluginFactory.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/TextConvert.h"

#include <cstring>
#include <new>

using namespace Steinberg;

namespace
{
// Two fixed words, then the manufacturer's and the plug-in's codes the plug-in definition gives
// its base. On Windows the bytes are 0D E7 AE F2 DE 00 4E 4F "VosR" "q82g".
constexpr Uid kZarvoLimiterClassId =
    makeUid(0xF2AEE70D, 0x00DE4F4E, FourCharCode("VosR"), FourCharCode("q82g"));

// Serialises the construction of plug-in objects; made on first use, gone when the module
// unloads.
IPlugLock& CreationLock()
{
    static IPlugLock lock;
    return lock;
}

// The factory the module hands out; destroying it clears the singleton.
class ModuleFactory;
ModuleFactory* factorySingleton = nullptr;

class ModuleFactory : public CPluginFactory
{
public:
    using CPluginFactory::CPluginFactory;

protected:
    ~ModuleFactory() override
    {
        if (factorySingleton == this)
            factorySingleton = nullptr;
    }
};

// The factory's description; the factory keeps its own copy.
PFactoryInfo MakeFactoryInfo()
{
    PFactoryInfo info;
    std::memset(&info, 0, sizeof info);
    Vst::copyText("Vostrel", info.vendor, PFactoryInfo::kNameSize);
    Vst::copyText("https://vostrel.example/", info.url, PFactoryInfo::kURLSize);
    Vst::copyText("support@vostrel.example", info.email, PFactoryInfo::kEmailSize);
    info.flags = PFactoryInfo::kUnicode;
    return info;
}

// The limiter class's description; registerClass keeps its own copy.
PClassInfo2 MakeClassInfo()
{
    PClassInfo2 info;
    std::memset(&info, 0, sizeof info);
    std::memcpy(info.cid, kZarvoLimiterClassId.bytes, sizeof info.cid);
    info.cardinality = PClassInfo::kManyInstances;
    Vst::copyText(Vst::kVstAudioEffectClass, info.category, PClassInfo::kCategorySize);
    Vst::copyText("ZarvoLimiter", info.name, PClassInfo::kNameSize);
    info.classFlags = Vst::kSimpleModeSupported;
    Vst::copyText(Vst::PlugType::kFxDynamics, info.subCategories, PClassInfo2::kSubCategoriesSize);
    Vst::copyText(ZARVO_VERSION_STRING, info.version, PClassInfo2::kVersionSize);
    Vst::copyText("VST 3.6.0", info.sdkVersion, PClassInfo2::kVersionSize);
    return info;
}

// One new limiter as its FUnknown (through IAudioProcessor), carrying the creation reference;
// null when memory runs out.
FUnknown* CreateZarvoLimiter(void*)
{
    ZarvoLimiter* plug = nullptr;
    {
        IPlugLockGuard guard(CreationLock());
        try
        {
            plug = new ZarvoLimiter();
        }
        catch (const std::bad_alloc&)
        {
            plug = nullptr;
        }
    }
    return plug != nullptr ? static_cast<Vst::IAudioProcessor*>(plug) : nullptr;
}
} // namespace

extern "C" ZARVO_MODULE_EXPORT IPluginFactory* PLUGIN_API GetPluginFactory()
{
    if (factorySingleton != nullptr)
    {
        factorySingleton->addRef();
        return factorySingleton;
    }
    factorySingleton = new ModuleFactory(MakeFactoryInfo());
    const PClassInfo2 classInfo = MakeClassInfo();
    factorySingleton->registerClass(&classInfo, CreateZarvoLimiter, nullptr);
    return factorySingleton;
}
