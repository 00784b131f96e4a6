/*
 * Drives CPluginFactory the way a host does: a class is registered with a create function and a
 * context pointer, then created by class ID and described through three info structs. makeFactory
 * builds the common setup, and its context is the address of a destroyed flag, or null, which
 * passes through the factory and createTestEffect into the new TestEffect. Tests read that flag to
 * learn whether an instance was made and dropped. Each test owns the factory's first reference and
 * releases it at the end.
 */
#include "TestObjects.h"
#include "vst3/api/CPluginFactory.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace testobjects;

const Uid kEffectCid = makeUid(0xF2AEE70D, 0x00DE4F4E, 0x566F7352, 0x71383267);

FUnknown* createTestEffect(void* context)
{
    // Several bases of TestEffect lead to FUnknown, so the cast picks one path. A null context
    // stays a null bool*.
    return static_cast<IAudioProcessor*>(new TestEffect(static_cast<bool*>(context)));
}

FUnknown* createNothing(void*)
{
    return nullptr;
}

PClassInfo2 effectClassInfo()
{
    // Zeroing the whole struct also clears the unused tail of each text field, which the memcmp in
    // ClassInfoInItsThreeForms depends on. The vendor is left empty on purpose for the Unicode
    // check there.
    PClassInfo2 info{};
    std::memcpy(info.cid, kEffectCid.bytes, sizeof(TUID));
    info.cardinality = PClassInfo::kManyInstances;
    copyText(kVstAudioEffectClass, info.category, PClassInfo::kCategorySize);
    copyText("Limiter \xE9", info.name, PClassInfo::kNameSize);
    info.classFlags = kSimpleModeSupported;
    copyText(PlugType::kFxDynamics, info.subCategories, PClassInfo2::kSubCategoriesSize);
    copyText("1.0.0", info.version, PClassInfo2::kVersionSize);
    copyText("VST 3.6.0", info.sdkVersion, PClassInfo2::kVersionSize);
    return info;
}

CPluginFactory* makeFactory(bool* destroyed)
{
    PFactoryInfo factoryInfo{};
    copyText("Vendor", factoryInfo.vendor, PFactoryInfo::kNameSize);
    factoryInfo.flags = PFactoryInfo::kUnicode;
    auto* factory = new CPluginFactory(factoryInfo);
    // This local is gone once makeFactory returns, yet the tests read the class data later, so the
    // factory has to hold its own copy.
    const PClassInfo2 info = effectClassInfo();
    factory->registerClass(&info, createTestEffect, destroyed);
    return factory;
}

TEST(CPluginFactory, CreateInstanceHandsOverExactlyOneReference)
{
    bool destroyed = false;
    CPluginFactory* factory = makeFactory(&destroyed);
    void* obj = nullptr;
    ASSERT_EQ(factory->createInstance(kEffectCid, IComponent::iid, &obj), kResultOk);
    // The pointer was requested as IComponent, so it is cast to that first; going straight from
    // void* to TestEffect* would skip the base offset.
    auto* component = static_cast<IComponent*>(obj);
    // A reference left over from construction would show here as 2, and the release below would
    // not destroy the effect.
    EXPECT_EQ(static_cast<TestEffect*>(component)->getRefCount(), 1u);
    EXPECT_EQ(component->release(), 0u);
    EXPECT_TRUE(destroyed);
    factory->release();
}

TEST(CPluginFactory, UnknownClassOrInterfaceGivesNoInterfaceAndNull)
{
    bool destroyed = false;
    CPluginFactory* factory = makeFactory(&destroyed);
    // Differs from kEffectCid only in its last byte, 0x68 against 0x67, so a comparison that
    // stopped early would find the wrong class.
    const Uid otherCid = makeUid(0xF2AEE70D, 0x00DE4F4E, 0x566F7352, 0x71383268);

    void* obj = factory;
    EXPECT_EQ(factory->createInstance(otherCid, IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_FALSE(destroyed); // nothing was created

    obj = factory;
    EXPECT_EQ(factory->createInstance(kEffectCid, IPlugView::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_TRUE(destroyed); // created, refused the interface, dropped

    EXPECT_EQ(factory->createInstance(kEffectCid, IComponent::iid, nullptr), kInvalidArgument);
    EXPECT_EQ(factory->createInstance(nullptr, IComponent::iid, &obj), kInvalidArgument);

    const PClassInfo2 info = effectClassInfo();
    PClassInfo2 failing = info;
    // Changing one byte makes a new class ID; with the old one registerClass would refuse the
    // entry as a duplicate.
    failing.cid[0] = static_cast<char8>(failing.cid[0] ^ 0x55);
    ASSERT_TRUE(factory->registerClass(&failing, createNothing));
    // A create function that returns null is reported apart from an unknown class, which gives
    // kNoInterface.
    EXPECT_EQ(factory->createInstance(failing.cid, IComponent::iid, &obj), kOutOfMemory);
    EXPECT_EQ(obj, nullptr);
    factory->release();
}

TEST(CPluginFactory, ClassInfoInItsThreeForms)
{
    CPluginFactory* factory = makeFactory(nullptr);
    const PClassInfo2 expected = effectClassInfo();
    EXPECT_FALSE(factory->registerClass(&expected, createTestEffect)); // same class ID again
    ASSERT_EQ(factory->countClasses(), 1);

    PFactoryInfo factoryInfo{};
    ASSERT_EQ(factory->getFactoryInfo(&factoryInfo), kResultOk);
    EXPECT_STREQ(factoryInfo.vendor, "Vendor");
    EXPECT_EQ(factoryInfo.flags, PFactoryInfo::kUnicode);

    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    EXPECT_TRUE(iidEqual(info.cid, kEffectCid));
    EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(info.category, "Audio Module Class");
    EXPECT_STREQ(info.name, "Limiter \xE9");

    PClassInfo2 info2{};
    ASSERT_EQ(factory->getClassInfo2(0, &info2), kResultOk);
    // Comparing raw bytes works because both structs were zeroed first and PClassInfo2 has no
    // padding between its fields.
    EXPECT_EQ(std::memcmp(&info2, &expected, sizeof info2), 0);

    PClassInfoW infoW{};
    ASSERT_EQ(factory->getClassInfoUnicode(0, &infoW), kResultOk);
    EXPECT_TRUE(iidEqual(infoW.cid, kEffectCid));
    EXPECT_STREQ(infoW.category, "Audio Module Class");
    EXPECT_EQ(std::u16string(infoW.name), widened("Limiter \xE9"));
    EXPECT_EQ(infoW.classFlags, static_cast<uint32>(kSimpleModeSupported));
    EXPECT_STREQ(infoW.subCategories, "Fx|Dynamics");
    // The factory's own vendor text, "Vendor", does not fill in for a class that has none.
    EXPECT_EQ(std::u16string(infoW.vendor), u"");
    EXPECT_EQ(std::u16string(infoW.version), u"1.0.0");
    EXPECT_EQ(std::u16string(infoW.sdkVersion), u"VST 3.6.0");

    // With one class registered only index 0 is valid, so 1 and -1 test both sides of the range.
    EXPECT_EQ(factory->getClassInfo(1, &info), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfo2(-1, &info2), kInvalidArgument);
    EXPECT_EQ(factory->getClassInfoUnicode(1, &infoW), kInvalidArgument);
    EXPECT_EQ(factory->getFactoryInfo(nullptr), kInvalidArgument);
    EXPECT_EQ(factory->setHostContext(nullptr), kNotImplemented);
    factory->release();
}

TEST(CPluginFactory, AnswersEveryFactoryInterfaceWithOneCount)
{
    CPluginFactory* factory = makeFactory(nullptr);
    for (const Uid& id : {IPluginFactory::iid, IPluginFactory2::iid, IPluginFactory3::iid})
    {
        void* obj = nullptr;
        ASSERT_EQ(factory->queryInterface(id, &obj), kResultOk);
        EXPECT_EQ(obj, static_cast<IPluginFactory3*>(factory));
    }
    void* unknown = nullptr;
    ASSERT_EQ(factory->queryInterface(FUnknown::iid, &unknown), kResultOk);
    void* obj = factory;
    EXPECT_EQ(factory->queryInterface(IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    // The count stood at 5: one from construction, three from the loop and one for FUnknown. The
    // refused IComponent query added none, so this release returns 4 and the loop then sees 3, 2
    // and 1.
    EXPECT_EQ(factory->release(), 4u);
    for (uint32 expected = 3; expected > 0; --expected)
        EXPECT_EQ(factory->release(), expected);
    EXPECT_EQ(factory->release(), 0u);
}
} // namespace
