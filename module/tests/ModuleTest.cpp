// The module as a host sees it: its exports, its factory and the one class it offers.
#include "ZarvoVersion.h"
#include "module/PluginFactory.h"
#include "module/tests/ExportTable.h"
#include "module/tests/ModuleFixture.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/TextConvert.h"
#include "vst3host/HostText.h"

#include <cstring>
#include <gtest/gtest.h>

using namespace Steinberg;
using namespace vst3host;

namespace
{
// The 440 bytes of the class's PClassInfo2, as a host receives them.
std::vector<std::uint8_t> ExpectedClassInfo()
{
    std::vector<std::uint8_t> bytes(sizeof(PClassInfo2), 0);
#if defined(_WIN32)
    const std::uint8_t cid[16] = {0x0D, 0xE7, 0xAE, 0xF2, 0xDE, 0x00, 0x4E, 0x4F,
                                  'V',  'o',  's',  'R',  'q',  '8',  '2',  'g'};
#else
    const std::uint8_t cid[16] = {0xF2, 0xAE, 0xE7, 0x0D, 0x00, 0xDE, 0x4F, 0x4E,
                                  'V',  'o',  's',  'R',  'q',  '8',  '2',  'g'};
#endif
    std::memcpy(bytes.data(), cid, 16);
    const std::uint8_t cardinality[4] = {0xFF, 0xFF, 0xFF, 0x7F};
    std::memcpy(bytes.data() + 16, cardinality, 4);
    const auto text = [&](std::size_t offset, const char* s)
    { std::memcpy(bytes.data() + offset, s, std::strlen(s)); };
    text(20, "Audio Module Class");
    text(52, "ZarvoLimiter");
    bytes[116] = 2; // class flags: simple mode supported
    text(120, "Fx|Dynamics");
    // vendor (248..311) stays empty
    text(312, ZARVO_VERSION_STRING); // the project's version
    text(376, "VST 3.6.0");
    return bytes;
}
} // namespace

TEST(Module, FactoryInfoAndTheOneClass)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    ASSERT_TRUE(module);
    ASSERT_TRUE(module->HasFactoryInfo());
    const PFactoryInfo& info = module->FactoryInfo();
    EXPECT_EQ(FixedText(info.vendor, sizeof info.vendor), "Vostrel");
    EXPECT_NE(FixedText(info.url, sizeof info.url), "");
    EXPECT_NE(FixedText(info.email, sizeof info.email), "");
    EXPECT_EQ(info.flags, 16);

    ASSERT_EQ(module->Classes().size(), 1u);
    const Vst3ClassInfo& cls = module->Classes()[0];
    const std::vector<std::uint8_t> expected = ExpectedClassInfo();
    ASSERT_TRUE(cls.hasInfo2);
    EXPECT_EQ(cls.raw2, expected);
    // PClassInfo is the first 116 bytes of the same record.
    EXPECT_EQ(cls.raw, std::vector<std::uint8_t>(expected.begin(), expected.begin() + 116));
}

TEST(Module, CreatesOnlyItsOwnClass)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    ASSERT_TRUE(module);
    const Vst3ClassInfo& cls = module->Classes().at(0);
    void* obj = nullptr;
    ASSERT_EQ(module->Factory()->createInstance(cls.info.cid, Vst::IComponent::iid, &obj),
              kResultOk);
    ASSERT_NE(obj, nullptr);
    // The factory dropped its creation reference: the host holds the only one.
    EXPECT_EQ(static_cast<Vst::IComponent*>(obj)->release(), 0u);

    TUID other;
    std::memcpy(other, cls.info.cid, sizeof other);
    other[15] = static_cast<char>(other[15] ^ 1);
    obj = &other;
    EXPECT_EQ(module->Factory()->createInstance(other, Vst::IComponent::iid, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
}

TEST(Module, ExportsExactlyItsEntryPoints)
{
    const std::shared_ptr<Vst3Module> module = LoadModule();
    ASSERT_TRUE(module);
#if defined(_WIN32)
    const std::vector<std::string> expected = {"ExitDll", "GetPluginFactory", "InitDll"};
#else
    const std::vector<std::string> expected = {"GetPluginFactory", "ModuleEntry", "ModuleExit"};
#endif
    EXPECT_EQ(ExportedNames(module->LibraryPath()), expected);
}

// The factory of this program's own copy of the module code, so that every reference is ours.
TEST(Module, FactoryIsSharedUntilItsLastReleaseThenRebuilt)
{
    IPluginFactory* first = GetPluginFactory();
    IPluginFactory* second = GetPluginFactory();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(second->release(), 1u);
    EXPECT_EQ(first->release(), 0u);

    IPluginFactory* rebuilt = GetPluginFactory();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->countClasses(), 1);
    EXPECT_EQ(rebuilt->release(), 0u);
}
