// Interface IDs and result codes against the published values, on the platform being built.
#include "vst3/api/IAudioProcessor.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IEditController.h"
#include "vst3/api/IEvents.h"
#include "vst3/api/IHostApplication.h"
#include "vst3/api/IMessage.h"
#include "vst3/api/IParameterChanges.h"
#include "vst3/api/IPlugView.h"
#include "vst3/api/IPluginFactory.h"
#include "vst3/api/IRunLoop.h"
#include "vst3/api/IUnitInfo.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <utility>

namespace
{
using namespace Steinberg;
using Bytes = std::array<std::uint8_t, 16>;

// Copies a fixed 16 bytes with memcpy instead of treating the ID as text: IDs may hold zero bytes
// (the FUnknown ID starts with eight of them), which would end a string copy early. `id` must
// point at 16 readable bytes.
Bytes bytesOf(const char8* id)
{
    Bytes b{};
    std::memcpy(b.data(), id, b.size());
    return b;
}

// The published byte rule, written apart from makeUid: all four words most significant byte
// first, then on Windows the first word and the two halves of the second word byte-swapped
// (the COM GUID memory layout).
Bytes expectedBytes(std::uint32_t l1, std::uint32_t l2, std::uint32_t l3, std::uint32_t l4)
{
    const std::uint32_t words[4] = {l1, l2, l3, l4};
    Bytes b{};
    // Byte i comes from word i / 4, shifted so that the most significant byte comes first. For
    // IComponent and i = 5, word 1 is 0xF2D54301; shifted right by 16 it is 0xF2D5, and the cast
    // keeps 0xD5.
    for (int i = 0; i < 16; ++i)
        b[i] = static_cast<std::uint8_t>(words[i / 4] >> (24 - 8 * (i % 4)));
#if defined(_WIN32)
    // Reverses the first word as a 32-bit unit: E8 31 FF 31 becomes 31 FF 31 E8 after both swaps.
    std::swap(b[0], b[3]);
    std::swap(b[1], b[2]);
    // The second word is two 16-bit units, so each half is reversed on its own: F2 D5 43 01
    // becomes D5 F2 01 43. Bytes 8 to 15 keep their order on both platforms.
    std::swap(b[4], b[5]);
    std::swap(b[6], b[7]);
#endif
    return b;
}

TEST(InterfaceId, BytesFollowThePlatformRule)
{
    // One interface: the ID as the library stores it, beside the four words it has to be built
    // from. `name` is used only to label a failure.
    struct Case
    {
        const char* name;
        const char8* id;
        std::uint32_t l1, l2, l3, l4;
    };
    // The table has no platform condition, so the interfaces in the Linux namespace are checked on
    // Windows as well. A new interface needs a row here, since nothing collects the IDs by itself.
    const Case cases[] = {
        {"FUnknown", FUnknown::iid, 0x00000000, 0x00000000, 0xC0000000, 0x00000046},
        {"IPluginBase", IPluginBase::iid, 0x22888DDB, 0x156E45AE, 0x8358B348, 0x08190625},
        {"IPluginFactory", IPluginFactory::iid, 0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F},
        {"IPluginFactory2", IPluginFactory2::iid, 0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB},
        {"IPluginFactory3", IPluginFactory3::iid, 0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931},
        {"IComponent", Vst::IComponent::iid, 0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802},
        {"IAudioProcessor", Vst::IAudioProcessor::iid, 0x42043F99, 0xB7DA453C, 0xA569E79D,
         0x9AAEC33D},
        {"IEditController", Vst::IEditController::iid, 0xDCD7BBE3, 0x7742448D, 0xA874AACC,
         0x979C759E},
        {"IEditController2", Vst::IEditController2::iid, 0x7F4EFE59, 0xF3204967, 0xAC27A3AE,
         0xAFB63038},
        {"IConnectionPoint", Vst::IConnectionPoint::iid, 0x70A4156F, 0x6E6E4026, 0x989148BF,
         0xAA60D8D1},
        {"IMessage", Vst::IMessage::iid, 0x936F033B, 0xC6C047DB, 0xBB0882F8, 0x13C1E613},
        {"IAttributeList", Vst::IAttributeList::iid, 0x1E5F0AEB, 0xCC7F4533, 0xA2544011,
         0x38AD5EE4},
        {"IUnitInfo", Vst::IUnitInfo::iid, 0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1},
        {"IPlugView", IPlugView::iid, 0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29},
        {"IPlugFrame", IPlugFrame::iid, 0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3},
        {"IPlugViewContentScaleSupport", IPlugViewContentScaleSupport::iid, 0x65ED9690, 0x8AC44525,
         0x8AADEF7A, 0x72EA703F},
        {"IBStream", IBStream::iid, 0xC3BF6EA2, 0x30994752, 0x9B6BF990, 0x1EE33E9B},
        {"IParameterChanges", Vst::IParameterChanges::iid, 0xA4779663, 0x0BB64A56, 0xB44384A8,
         0x466FEB9D},
        {"IParamValueQueue", Vst::IParamValueQueue::iid, 0x01263A18, 0xED074F6F, 0x98C9D356,
         0x4686F9BA},
        {"IEventList", Vst::IEventList::iid, 0x3A2C4214, 0x346349FE, 0xB2C4F397, 0xB9695A44},
        {"IHostApplication", Vst::IHostApplication::iid, 0x58E595CC, 0xDB2D4969, 0x8B6AAF8C,
         0x36A664E5},
        {"IComponentHandler", Vst::IComponentHandler::iid, 0x93A0BEA3, 0x0BD045DB, 0x8E890B0C,
         0xC1E46AC6},
        {"IComponentHandler2", Vst::IComponentHandler2::iid, 0xF040B4B3, 0xA36045EC, 0xABCDC045,
         0xB4D5A2CC},
        {"IComponentHandler3", Vst::IComponentHandler3::iid, 0x69F11617, 0xD26B400D, 0xA4B6B964,
         0x7B6EBBAB},
        {"IContextMenu", Vst::IContextMenu::iid, 0x2E93C863, 0x0C9C4588, 0x97DBECF5, 0xAD17817D},
        {"IContextMenuTarget", Vst::IContextMenuTarget::iid, 0x3CDF2E75, 0x85D34144, 0xBF86D36B,
         0xD7C4894D},
        {"IRunLoop", Linux::IRunLoop::iid, 0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389},
        {"IEventHandler", Linux::IEventHandler::iid, 0x561E65C9, 0x13A0496F, 0x813A2C35,
         0x654D7983},
        {"ITimerHandler", Linux::ITimerHandler::iid, 0x10BDD94F, 0x41424774, 0x821FAD8F,
         0xECA72CA9},
    };
    // EXPECT_EQ does not stop the loop, so one run reports each wrong ID, and the trace tells
    // which row it came from.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(bytesOf(c.id), expectedBytes(c.l1, c.l2, c.l3, c.l4));
    }
}

// Literal bytes as published for each platform, so the rule above is checked as well.
TEST(InterfaceId, MatchesPublishedBytes)
{
#if defined(_WIN32)
    // These eight leading bytes are the ones that differ from the other branch; the second row of
    // each array is the same on both platforms.
    const Bytes component = {0x31, 0xFF, 0x31, 0xE8, 0xD5, 0xF2, 0x01, 0x43,
                             0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const Bytes factory2 = {0x50, 0xB6, 0x07, 0x00, 0x4B, 0xF2, 0x0B, 0x4C,
                            0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB};
#else
    const Bytes component = {0xE8, 0x31, 0xFF, 0x31, 0xF2, 0xD5, 0x43, 0x01,
                             0x92, 0x8E, 0xBB, 0xEE, 0x25, 0x69, 0x78, 0x02};
    const Bytes factory2 = {0x00, 0x07, 0xB6, 0x50, 0xF2, 0x4B, 0x4C, 0x0B,
                            0xA4, 0x64, 0xED, 0xB9, 0xF0, 0x0B, 0x2A, 0xBB};
#endif
    // One array serves both platforms, because the words affected by the Windows swaps are zero
    // here.
    const Bytes unknown = {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
                           0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46};
    EXPECT_EQ(bytesOf(Vst::IComponent::iid), component);
    EXPECT_EQ(bytesOf(IPluginFactory2::iid), factory2);
    EXPECT_EQ(bytesOf(FUnknown::iid), unknown);
}

TEST(InterfaceId, ComparesEveryByte)
{
    Uid changed = Vst::IComponent::iid;
    // Flips the lowest bit of the last byte, 0x02 to 0x03. A comparison that stopped after 15
    // bytes, or looked at the first word only, would still call the two IDs equal.
    changed.bytes[15] = static_cast<char8>(changed.bytes[15] ^ 1);
    // The equal case is needed beside the unequal ones: without it, an iidEqual that always
    // returned false would pass.
    EXPECT_TRUE(iidEqual(Vst::IComponent::iid, Vst::IComponent::iid));
    EXPECT_FALSE(iidEqual(changed, Vst::IComponent::iid));
    EXPECT_FALSE(iidEqual(Vst::IComponent::iid, Vst::IEditController::iid));
    EXPECT_TRUE(changed != Vst::IComponent::iid);
}

TEST(ResultCode, PlatformValues)
{
    // Both platform columns are compiled everywhere, but only one is compared in a given build.
    // The Windows column is unsigned because values such as 0x80004002 do not fit a positive
    // int32.
    struct Case
    {
        const char* name;
        tresult actual;
        std::uint32_t windows;
        std::int32_t other;
    };
    // kResultOk and kResultTrue share the value 0, so a caller cannot tell them apart. Outside
    // Windows kNoInterface is the one negative code; the other failures count up from 1.
    const Case cases[] = {
        {"kResultOk", kResultOk, 0x00000000, 0},
        {"kResultTrue", kResultTrue, 0x00000000, 0},
        {"kResultFalse", kResultFalse, 0x00000001, 1},
        {"kNoInterface", kNoInterface, 0x80004002, -1},
        {"kInvalidArgument", kInvalidArgument, 0x80070057, 2},
        {"kNotImplemented", kNotImplemented, 0x80004001, 3},
        {"kInternalError", kInternalError, 0x80004005, 4},
        {"kNotInitialized", kNotInitialized, 0x8000FFFF, 5},
        {"kOutOfMemory", kOutOfMemory, 0x8007000E, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
#if defined(_WIN32)
        // tresult is a signed 32-bit type, so the failure codes are negative here. The cast keeps
        // the bit pattern and lets it be compared with the hexadecimal column without a signed and
        // unsigned mix.
        EXPECT_EQ(static_cast<std::uint32_t>(c.actual), c.windows);
#else
        EXPECT_EQ(c.actual, c.other);
#endif
    }
}
} // namespace
