// clap.state: the project state blob of the plug-in base, the same bytes the VST3 module keeps,
// loadable both ways, through streams that move a few bytes at a time.
#include "clap/tests/ClapFixture.h"
#include "module/tests/ModuleFixture.h"

#include <gtest/gtest.h>
#include <vector>

using Bytes = std::vector<std::uint8_t>;
using vst3host::Vst3StateSide;

namespace
{
Bytes Vst3State(vst3host::Vst3Plugin& plugin)
{
    Bytes bytes;
    EXPECT_EQ(plugin.GetState(Vst3StateSide::kComponent, bytes), Steinberg::kResultOk);
    return bytes;
}

Bytes ClapState(const claphost::ClapPlugin& plugin, std::size_t piece = 1 << 20)
{
    Bytes bytes;
    EXPECT_TRUE(plugin.SaveState(bytes, piece));
    return bytes;
}
} // namespace

TEST(ClapState, SameBlobAsVst3BothWays)
{
    auto clapModule = LoadClapModule();
    auto vst3Module = LoadModule();
    auto clap = MakeClapEffect(clapModule);
    auto vst3 = MakeEffect(vst3Module);
    ASSERT_TRUE(clap && vst3);
    // Fresh instances keep the same state.
    EXPECT_EQ(ClapState(*clap), Vst3State(*vst3));

    // Settings made on the CLAP side, the ceiling's among them, and the bypass switch.
    const struct
    {
        clap_id id;
        double value;
    } settings[] = {{kThresholdId, -12.0}, {kAttackId, 3.3},   {kSoftnessId, -3.0},
                    {kCeilingModeId, 2.0}, {kCeilingId, -3.5}, {kBypassId, 1.0}};
    for (const auto& s : settings)
        clap->Input().AddParamValue(0, s.id, s.value);
    clap->Flush();
    const Bytes fromClap = ClapState(*clap);
    EXPECT_GT(fromClap.size(), 44u); // chunk, flag and the ceiling's record
    ASSERT_EQ(vst3->SetState(Vst3StateSide::kComponent, fromClap), Steinberg::kResultOk);
    EXPECT_EQ(Vst3State(*vst3), fromClap);

    // Settings made on the VST3 side load into a fresh CLAP instance and save as the same bytes.
    auto vst3Made = MakeEffect(vst3Module);
    ASSERT_TRUE(vst3Made);
    vst3Made->SetParam(kReleaseId, 0.3);
    vst3Made->SetParam(kMakeupId, 0.7);
    vst3Made->SetParam(kCeilingModeId, 0.5);
    const Bytes fromVst3 = Vst3State(*vst3Made);
    auto clapLoaded = MakeClapEffect(clapModule);
    ASSERT_TRUE(clapLoaded);
    ASSERT_TRUE(clapLoaded->LoadState(fromVst3));
    EXPECT_EQ(ClapState(*clapLoaded), fromVst3);
    EXPECT_EQ(clapLoaded->Value(kCeilingModeId), 1.0);
    // The host re-reads the values, without recording them as automation.
    EXPECT_EQ(clapLoaded->Host().rescans,
              std::vector<clap_param_rescan_flags>{CLAP_PARAM_RESCAN_VALUES});
}

TEST(ClapState, StreamsInPiecesAndRefusals)
{
    auto module = LoadClapModule();
    auto plugin = MakeClapEffect(module, 64);
    ASSERT_TRUE(plugin);
    plugin->Input().AddParamValue(0, kThresholdId, -7.5);
    plugin->Flush();
    const Bytes whole = ClapState(*plugin);
    EXPECT_EQ(ClapState(*plugin, 3), whole); // a stream taking 3 bytes a call

    auto other = MakeClapEffect(module, 64);
    ASSERT_TRUE(other);
    ASSERT_TRUE(other->LoadState(whole, 1)); // one byte a call, while active
    EXPECT_EQ(other->Value(kThresholdId), -7.5);

    // Too short for the chunk and the flag: refused, nothing changes, no rescan.
    const Bytes cut(whole.begin(), whole.begin() + 40);
    auto fresh = MakeClapEffect(module);
    ASSERT_TRUE(fresh);
    EXPECT_FALSE(fresh->LoadState(cut));
    EXPECT_EQ(fresh->Value(kThresholdId), 0.0);
    EXPECT_TRUE(fresh->Host().rescans.empty());

    // A stream that fails is a failed save and a failed load.
    const auto* state = plugin->Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    clap_ostream_t failingOut{
        nullptr, [](const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; }};
    clap_istream_t failingIn{nullptr,
                             [](const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; }};
    EXPECT_FALSE(state->save(plugin->Raw(), &failingOut));
    EXPECT_FALSE(state->load(plugin->Raw(), &failingIn));
    EXPECT_FALSE(state->save(plugin->Raw(), nullptr));
}
