// clap.params as a host reads it: every parameter's id, name, range, default and flags, values,
// texts and their round trip, and what flush does.
#include "clap/tests/ClapFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

// Rows are paired with the reported parameters by position, so the table fixes their order as well
// as their contents. A new parameter needs its row at the same index.
TEST(ClapParams, InfoOfEveryParameter)
{
    auto plugin = MakeClapEffect(LoadClapModule());
    ASSERT_TRUE(plugin);
    const std::vector<clap_param_info_t> infos = plugin->ParamInfos();
    struct Case
    {
        clap_id id;
        const char* name;
        double min, max, def;
        clap_param_info_flags flags;
    };
    constexpr clap_param_info_flags kAuto = CLAP_PARAM_IS_AUTOMATABLE;
    // Marks parameters that choose from a list by whole numbers: Ceiling Mode has the three values
    // 0 to 2, Bypass the two values 0 and 1.
    constexpr clap_param_info_flags kList = CLAP_PARAM_IS_STEPPED | CLAP_PARAM_IS_ENUM;
    const Case cases[] = {
        {kAttackId, "Attack", 0.0, 100.0, 10.0, kAuto},
        {kReleaseId, "Release", 0.0, 100.0, 10.0, kAuto},
        {kThresholdId, "Threshold", -40.0, 0.0, 0.0, kAuto},
        {kSoftnessId, "Softness", -4.0, 0.0, -2.0, kAuto},
        {kMakeupId, "Makeup Gain", 0.0, 40.0, 0.0, kAuto},
        {kCeilingModeId, "Ceiling Mode", 0.0, 2.0, 0.0, kAuto | kList},
        {kCeilingId, "Ceiling", -20.0, 0.0, -1.0, kAuto},
        {kGainReductionId, "Gain Reduction", 0.0, 60.0, 0.0, CLAP_PARAM_IS_READONLY},
        {kBypassId, "Bypass", 0.0, 1.0, 0.0, kAuto | kList | CLAP_PARAM_IS_BYPASS},
    };
    // Must come before the loop and must stop the test, since the loop indexes cases by the size
    // of infos.
    ASSERT_EQ(infos.size(), std::size(cases));
    for (std::size_t i = 0; i < infos.size(); ++i)
    {
        const Case& c = cases[i];
        const clap_param_info_t& info = infos[i];
        SCOPED_TRACE(c.name);
        EXPECT_EQ(info.id, c.id);
        EXPECT_STREQ(info.name, c.name);
        EXPECT_STREQ(info.module, "");
        EXPECT_EQ(info.cookie, nullptr);
        EXPECT_EQ(info.min_value, c.min);
        EXPECT_EQ(info.max_value, c.max);
        EXPECT_EQ(info.default_value, c.def);
        // The whole flag word is compared, so a flag too many fails like a missing one. Gain
        // Reduction, for example, must not be automatable.
        EXPECT_EQ(info.flags, c.flags);
        // Nothing has been sent to this instance yet, so its current values must equal the
        // defaults it reports.
        EXPECT_EQ(plugin->Value(c.id), c.def);
    }
    clap_param_info_t beyond;
    // get_info takes an index and get_value an id. Nine parameters make index 9 the first one out
    // of range, while 8 is a valid index but no parameter's id.
    EXPECT_FALSE(plugin->Params()->get_info(plugin->Raw(), 9, &beyond));
    double value = 0.0;
    EXPECT_FALSE(plugin->Params()->get_value(plugin->Raw(), 8, &value));
}

TEST(ClapParams, TextsRoundTrip)
{
    auto plugin = MakeClapEffect(LoadClapModule());
    ASSERT_TRUE(plugin);
    const clap_plugin_t* p = plugin->Raw();
    struct Case
    {
        clap_id id;
        double value;
        const char* text;
    };
    // Numbers are written with one decimal and without a unit, list values as their names. Each
    // value here has at most one decimal, so its text carries it in full and the exact comparison
    // on the way back holds.
    const Case cases[] = {
        {kAttackId, 12.5, "12.5"},
        {kThresholdId, -12.0, "-12.0"},
        {kSoftnessId, -4.0, "-4.0"},
        {kMakeupId, 40.0, "40.0"},
        {kCeilingModeId, 0.0, "Off"},
        {kCeilingModeId, 1.0, "Sample peak"},
        {kCeilingModeId, 2.0, "True peak"},
        {kCeilingId, -1.0, "-1.0"},
        {kGainReductionId, 6.0, "6.0"},
        {kBypassId, 0.0, "Off"},
        {kBypassId, 1.0, "On"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plugin->Text(c.id, c.value), c.text);
        // Lies outside the range of every parameter, so a call that reports success without
        // writing a result is noticed.
        double back = -99.0;
        ASSERT_TRUE(plugin->Params()->text_to_value(p, c.id, c.text, &back));
        EXPECT_EQ(back, c.value);
    }
    // Typed numbers beyond the range land on its edge; an unknown id has no text.
    double back = 0.0;
    // The Threshold range is -40 to 0, so -80 is accepted and becomes -40 instead of being
    // refused.
    ASSERT_TRUE(plugin->Params()->text_to_value(p, kThresholdId, "-80", &back));
    EXPECT_EQ(back, -40.0);
    EXPECT_EQ(plugin->Text(8, 0.0), "<none>");
    EXPECT_FALSE(plugin->Params()->text_to_value(p, 8, "1", &back));
    // A small buffer gets a cut, terminated text.
    char small[4] = {'x', 'x', 'x', 'x'};
    // Four bytes hold three characters and the terminator, so "Sample peak" becomes "Sam". The
    // buffer is filled with x beforehand, so the terminator has to come from the call.
    ASSERT_TRUE(plugin->Params()->value_to_text(p, kCeilingModeId, 1.0, small, sizeof small));
    EXPECT_STREQ(small, "Sam");
}

TEST(ClapParams, FlushAppliesValuesWhileInactive)
{
    auto plugin = MakeClapEffect(LoadClapModule());
    ASSERT_TRUE(plugin);
    struct Case
    {
        clap_id id;
        double sent;
        double stored; // clamped; stepped values truncated
    };
    // Each writable row expects something other than the default, so a lost event shows. Attack
    // 250 stops at its maximum of 100, and Ceiling Mode 1.9 becomes 1, not 2.
    const Case cases[] = {
        {kThresholdId, -12.0, -12.0}, {kAttackId, 250.0, 100.0},    {kCeilingModeId, 1.9, 1.0},
        {kCeilingId, -30.0, -20.0},   {kGainReductionId, 5.0, 0.0}, // read-only: ignored
        {kBypassId, 1.0, 1.0},
    };
    for (const Case& c : cases)
        plugin->Input().AddParamValue(0, c.id, c.sent);
    // One flush takes all the queued events, and the values are read back only afterwards, so no
    // event may disturb another parameter.
    plugin->Flush();
    for (const Case& c : cases)
        EXPECT_EQ(plugin->Value(c.id), c.stored) << c.id;
    // Values that came from the host are not echoed back to it as output events.
    EXPECT_EQ(plugin->Output().Count(), 0u);
    EXPECT_EQ(plugin->Host().Misbehaviours(), 0);
}
