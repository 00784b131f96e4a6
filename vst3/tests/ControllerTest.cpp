// The edit-controller side of the module's effect: the parameters the host sees, their texts,
// units and the preset list, and the state blob.
#include "module/tests/ModuleFixture.h"
#include "vst3/api/IUnitInfo.h"
#include "vst3host/HostStream.h"
#include "vst3host/HostText.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace Steinberg;
using namespace vst3host;

namespace
{
// The state blob for five parameter values and a bypass flag, little-endian.
std::vector<std::uint8_t> Blob(const std::vector<double>& values, std::int32_t bypass = 0)
{
    std::vector<std::uint8_t> bytes;
    // Each double's bit pattern goes out lowest byte first through shifts, so the helper's bytes
    // don't depend on the CPU's own order. 3.5 is 0x400C000000000000 and becomes six zero bytes,
    // then 0C, 40. Five values take 40 bytes.
    for (double v : values)
    {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        for (int i = 0; i < 8; ++i)
            bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
    }
    // The cast to unsigned keeps the shifts free of sign extension. The flag follows the values at
    // byte 40, so five values and the flag make 44 bytes.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(bypass) >> (8 * i)));
    return bytes;
}

// The five plain values as the plug-in stores them now, read from its state blob.
std::vector<double> Values(Vst3Plugin& plugin)
{
    std::vector<std::uint8_t> bytes;
    // A failed read is only recorded as a test failure. The function still returns five values,
    // zeros if fewer than 40 bytes came back, so callers can compare without a size check of their
    // own.
    EXPECT_EQ(plugin.GetState(Vst3StateSide::kController, bytes), kResultOk);
    std::vector<double> values(5, 0.0);
    if (bytes.size() >= 40)
        std::memcpy(values.data(), bytes.data(), 40); // little-endian, as the CPU
    return values;
}

// Passes the caller's stream straight to the controller, where SetState takes plain bytes, so that
// a test can arm a read fault first. The stream stays the caller's and has to outlive the call.
tresult SetStateFrom(Vst3Plugin& plugin, HostStream& stream)
{
    return plugin.Controller()->setState(&stream);
}
} // namespace

TEST(Controller, HostParametersInOrder)
{
    // One row for each parameter, matched by position: the host sees the parameters in this order,
    // so a new one needs its row at the same index.
    struct Expected
    {
        Vst::ParamID id;
        const char* title;
        const char* units;
        // 0 means a continuous value; otherwise the number of steps, one less than the number of
        // entries: 2 for the three ceiling modes.
        int32 stepCount;
        // Knob defaults are on a squared curve: Attack's sqrt(0.1) squares to 0.1 of 0..100 ms,
        // which is 10 ms. The ceiling is linear over -20..0 dB, so 0.95 is -1 dB.
        double defaultNormalized;
        // VST 3 flag bits: 1 automatable, 2 read-only, 8 list, 0x8000 program change, 0x10000
        // bypass. Preset's 0x8008 is thus a program-change list the host can't automate, and the
        // reading's 2 is read-only alone.
        int32 flags;
    };
    const Expected expected[] = {
        {kPreset, "Preset", "", 1, 0.0, 0x8008},
        {kBypass, "Bypass", "", 1, 0.0, 0x10009},
        {kAttackId, "Attack", "ms", 0, std::sqrt(0.1), 1},
        {kReleaseId, "Release", "ms", 0, std::sqrt(0.1), 1},
        {kThresholdId, "Threshold", "dB", 0, 1.0, 1},
        {kSoftnessId, "Softness", "-", 0, std::sqrt(0.5), 1},
        {kMakeupId, "Makeup Gain", "-", 0, 0.0, 1},
        // After the knobs: the ceiling's mode (a list) and level, and the read-only reading.
        {5, "Ceiling Mode", "", 2, 0.0, 0x9},
        {6, "Ceiling", "dB", 0, 0.95, 1},
        {7, "Gain Reduction", "dB", 0, 0.0, 0x2},
    };
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    // Stops the test on a wrong count, because the loop indexes the plug-in's list by the table's
    // length.
    ASSERT_EQ(plugin->Parameters().size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        const Expected& e = expected[i];
        const Vst::ParameterInfo& info = plugin->Parameters()[i];
        SCOPED_TRACE(e.title);
        EXPECT_EQ(info.id, e.id);
        EXPECT_EQ(Utf16ToUtf8(info.title), e.title);
        EXPECT_EQ(Utf16ToUtf8(info.units), e.units);
        EXPECT_EQ(info.stepCount, e.stepCount);
        EXPECT_DOUBLE_EQ(info.defaultNormalizedValue, e.defaultNormalized);
        EXPECT_EQ(info.unitId, 0);
        EXPECT_EQ(info.flags, e.flags);
        // The reported default is where a fresh plug-in stands (after preset 0).
        if (e.id < 8)
        {
            EXPECT_DOUBLE_EQ(plugin->GetParamNormalized(e.id), e.defaultNormalized);
        }
    }
}

TEST(Controller, ValueTextsAndConversionsFollowTheCurve)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    // Texts come from min + (max - min) * n * n with one decimal. Softness runs -4..0, so 0.5
    // gives -4 + 4 * 0.25 = -3.0; Attack at 0.5 gives 100 * 0.25 = 25.0.
    struct Case
    {
        Vst::ParamID id;
        double normalized;
        const char* text;
    };
    const Case cases[] = {
        {kAttackId, 0.5, "25.0"},   {kThresholdId, 0.0, "-40.0"},
        {kThresholdId, 1.0, "0.0"}, {kSoftnessId, 0.5, "-3.0"},
        {kMakeupId, 1.0, "40.0"},   {kReleaseId, std::sqrt(0.1), "10.0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plugin->ParamText(c.id, c.normalized), c.text);
    }
    Vst::String128 text = {};
    // Bypass has no text of its own: the call is refused and the buffer stays empty.
    EXPECT_EQ(plugin->Controller()->getParamStringByValue(kBypass, 1.0, text), kResultFalse);
    EXPECT_EQ(text[0], 0);
    // The Preset list names its entries.
    const struct
    {
        // Two entries sit at 0 and 1. 1.5 lies past the end and is refused, not clamped to the
        // last name.
        double normalized;
        tresult result;
        const char* name;
    } presets[] = {{0.0, kResultOk, "Custom"},
                   {1.0, kResultOk, "Brick wall limiter"},
                   {1.5, kResultFalse, ""}};
    for (const auto& p : presets)
    {
        SCOPED_TRACE(p.normalized);
        Vst::String128 name = {};
        EXPECT_EQ(plugin->Controller()->getParamStringByValue(kPreset, p.normalized, name),
                  p.result);
        EXPECT_EQ(Utf16ToUtf8(name), p.name);
    }

    EXPECT_DOUBLE_EQ(plugin->NormalizedToPlain(kAttackId, std::sqrt(0.1)), 10.0);
    // Plain values beyond the range are clamped before the curve is inverted: 150 ms counts as 100
    // and gives 1.
    EXPECT_DOUBLE_EQ(plugin->PlainToNormalized(kAttackId, 150.0), 1.0);
    // The inverse takes the square root: (-30 + 40) / 40 = 0.25, and its root is 0.5.
    EXPECT_DOUBLE_EQ(plugin->PlainToNormalized(kThresholdId, -30.0), 0.5);
    // Bypass has no curve, so its value passes through unchanged, without rounding to 0 or 1.
    EXPECT_DOUBLE_EQ(plugin->PlainToNormalized(kBypass, 0.7), 0.7);
    // The host's own text parsing goes through the same curve.
    Vst::String128 typed = {};
    CopyToString128("25", typed);
    Vst::ParamValue parsed = 0.0;
    EXPECT_EQ(plugin->Controller()->getParamValueByString(kAttackId, typed, parsed), kResultOk);
    EXPECT_DOUBLE_EQ(parsed, 0.5);
}

TEST(Controller, SetParamNormalizedStoresPluginParametersOnly)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    Vst::IEditController& controller = *plugin->Controller();
    EXPECT_EQ(controller.setParamNormalized(kThresholdId, 0.5), kResultOk);
    EXPECT_DOUBLE_EQ(controller.getParamNormalized(kThresholdId), 0.5);
    // Bypass is refused on this path and keeps its value; the state blob can change it, as the
    // ControllerState tests show.
    EXPECT_EQ(controller.setParamNormalized(kBypass, 1.0), kResultFalse);
    EXPECT_EQ(controller.getParamNormalized(kBypass), 0.0);
    EXPECT_EQ(controller.setParamNormalized(77, 0.5), kResultFalse);
    // Reading an unknown id gives 0 rather than an error, so a caller can't tell it from a
    // parameter standing at 0.
    EXPECT_EQ(controller.getParamNormalized(77), 0.0);
}

TEST(Controller, UnitsAndPresetList)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    Vst::IUnitInfo& units = *plugin->UnitInfo();
    ASSERT_EQ(units.getUnitCount(), 1);
    Vst::UnitInfo unit{};
    ASSERT_EQ(units.getUnitInfo(0, unit), kResultOk);
    EXPECT_EQ(unit.id, 0);
    // -1 is VST 3's "no parent", which marks the root.
    EXPECT_EQ(unit.parentUnitId, -1);
    EXPECT_EQ(Utf16ToUtf8(unit.name), "Root Unit");
    // The root unit owns the Preset parameter and with it the one program list.
    EXPECT_EQ(unit.programListId, static_cast<Vst::ProgramListID>(kPreset));
    // Units and program lists answer a bad index with different codes: kResultFalse here,
    // kInvalidArgument below.
    EXPECT_EQ(units.getUnitInfo(1, unit), kResultFalse);
    EXPECT_EQ(units.getSelectedUnit(), 0);

    EXPECT_EQ(units.getProgramListCount(), 1);
    Vst::ProgramListInfo list{};
    ASSERT_EQ(units.getProgramListInfo(0, list), kResultOk);
    EXPECT_EQ(list.id, static_cast<Vst::ProgramListID>(kPreset));
    EXPECT_EQ(Utf16ToUtf8(list.name), "Factory Presets");
    EXPECT_EQ(list.programCount, 2);
    // The program table below takes list.id after these two refusals, so they must leave the
    // structure's id as it was.
    EXPECT_EQ(units.getProgramListInfo(1, list), kInvalidArgument);
    EXPECT_EQ(units.getProgramListInfo(-1, list), kInvalidArgument);

    const struct
    {
        // A valid index isn't enough: the last row asks for program 0 of list 0, which isn't the
        // Preset list's id, and is refused.
        Vst::ProgramListID list;
        int32 index;
        tresult result;
        const char* name;
    } programs[] = {
        {list.id, 0, kResultOk, "Custom"},  {list.id, 1, kResultOk, "Brick wall limiter"},
        {list.id, 2, kInvalidArgument, ""}, {list.id, -1, kInvalidArgument, ""},
        {0, 0, kInvalidArgument, ""},
    };
    for (const auto& p : programs)
    {
        SCOPED_TRACE(p.index);
        Vst::String128 name = {};
        // The marker shows that a refused call clears the name. If the buffer were left alone, the
        // text would read "x" instead of empty.
        name[0] = 'x';
        EXPECT_EQ(units.getProgramName(p.list, p.index, name), p.result);
        EXPECT_EQ(Utf16ToUtf8(name), p.name);
    }
    EXPECT_EQ(units.getProgramName(list.id, 0, nullptr), kInvalidArgument);
}

TEST(ControllerState, DefaultBlobAndRoundTrip)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    // The blob holds plain values, not normalised ones, in the order Attack, Release, Threshold,
    // Softness, Makeup Gain.
    const std::vector<std::uint8_t> defaults = Blob({10.0, 10.0, 0.0, -2.0, 0.0});
    std::vector<std::uint8_t> bytes;
    ASSERT_EQ(plugin->GetState(Vst3StateSide::kController, bytes), kResultOk);
    EXPECT_EQ(bytes, defaults);

    // Each of these numbers has an exact binary form, so the values and the bytes can be compared
    // for equality without a tolerance.
    const std::vector<double> changed = {3.5, 70.0, -12.25, -0.5, 6.0};
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kController, Blob(changed, 1)), kResultOk);
    EXPECT_EQ(Values(*plugin), changed);
    EXPECT_EQ(plugin->GetParamNormalized(kBypass), 1.0);
    ASSERT_EQ(plugin->GetState(Vst3StateSide::kController, bytes), kResultOk);
    EXPECT_EQ(bytes, Blob(changed, 1));

    ASSERT_EQ(plugin->SetState(Vst3StateSide::kController, defaults), kResultOk);
    EXPECT_EQ(Values(*plugin), (std::vector<double>{10.0, 10.0, 0.0, -2.0, 0.0}));
    EXPECT_EQ(plugin->GetParamNormalized(kBypass), 0.0);
}

// The bytes are written out instead of built with Blob(), so a change made alike to the plug-in's
// format and to the helper would still fail here.
TEST(ControllerState, BlobSavedByAnEarlierBuildReopens)
{
    // Attack 3.5, Release 70, Threshold -12.25, Softness -0.5, Makeup Gain 6, bypassed: the bytes
    // a project saved before the preset list was offered holds.
    const std::vector<std::uint8_t> saved = {
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x51,
        0x40, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x28, 0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0xE0, 0xBF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x18, 0x40, 0x01, 0x00, 0x00, 0x00};
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kController, saved), kResultOk);
    EXPECT_EQ(Values(*plugin), (std::vector<double>{3.5, 70.0, -12.25, -0.5, 6.0}));
    EXPECT_EQ(plugin->GetParamNormalized(kBypass), 1.0);
    std::vector<std::uint8_t> again;
    ASSERT_EQ(plugin->GetState(Vst3StateSide::kController, again), kResultOk);
    EXPECT_EQ(again, saved);
}

TEST(ControllerState, StoredValuesAreClampedAndNaNKeepsTheCurrentValue)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kController, Blob({-5.0, inf, nan, -inf, 55.0})),
              kResultOk);
    // In order: -5 rises to 0, +inf falls to 100, NaN leaves the fresh Threshold of 0, -inf stops
    // at -4 and 55 falls to 40. A value out of range doesn't make the load fail.
    EXPECT_EQ(Values(*plugin), (std::vector<double>{0.0, 100.0, 0.0, -4.0, 40.0}));
}

TEST(ControllerState, ShortStreams)
{
    const std::unique_ptr<Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    const std::vector<double> values = {1.0, 2.0, -3.0, -1.0, 4.0};
    // Starts with bypass on and other values, so that the steps below can tell a kept setting from
    // a loaded one. Each step builds on the state the one before it left.
    ASSERT_EQ(plugin->SetState(Vst3StateSide::kController, Blob({10, 10, 0, -2, 0}, 1)), kResultOk);

    // The values arrive, then the bypass read fails: the values stay, the bypass flag too.
    HostStream failing(Blob(values));
    // Byte 40 is where the five doubles end and the flag begins.
    failing.SetReadFault(40, HostStream::ReadFault::kReportFailure);
    // A failed load isn't rolled back: the call reports failure although the five values have
    // already taken effect.
    EXPECT_EQ(SetStateFrom(*plugin, failing), kResultFalse);
    EXPECT_EQ(Values(*plugin), values);
    EXPECT_EQ(plugin->GetParamNormalized(kBypass), 1.0);

    // A read that succeeds without delivering bytes gives a bypass flag of 0.
    HostStream empty(Blob(values));
    empty.SetReadFault(40, HostStream::ReadFault::kDeliverNothing);
    EXPECT_EQ(SetStateFrom(*plugin, empty), kResultOk);
    EXPECT_EQ(plugin->GetParamNormalized(kBypass), 0.0);

    // Bytes a truncated blob lacks keep the current state's: two of five values arrive.
    std::vector<std::uint8_t> truncated = Blob({7.0, 8.0, 0, 0, 0});
    // 16 bytes are two whole doubles. The -3, -1 and 4 expected below come from the loads above,
    // not from the zeros cut off here.
    truncated.resize(16);
    HostStream shortStream(truncated);
    EXPECT_EQ(SetStateFrom(*plugin, shortStream), kResultOk);
    EXPECT_EQ(Values(*plugin), (std::vector<double>{7.0, 8.0, -3.0, -1.0, 4.0}));

    // A null stream is refused with kResultFalse in both directions.
    EXPECT_EQ(plugin->Controller()->setState(nullptr), kResultFalse);
    EXPECT_EQ(plugin->Controller()->getState(nullptr), kResultFalse);
}
