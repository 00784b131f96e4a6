/*
 * Pins down how a host's name is turned into a HostKind: by searching the name for fixed keys,
 * ignoring case, with the first key in a set order winning. The tests go from single keys to names
 * holding several keys and names holding none.
 */
#include "vst3/IdentifyHost.h"

#include <gtest/gtest.h>
#include <string>

namespace
{
TEST(IdentifyHost, EachKeyGivesItsKind)
{
    struct Case
    {
        const char* name;
        HostKind kind;
    };
    const Case cases[] = {
        {"cubase", kHostCubase},
        {"reaper", kHostReaper},
        {"nuendo", kHostNuendo},
        {"cakewalk", kHostCakewalk},
        {"samplitude", kHostSamplitude},
        {"fruity", kHostFruity},
        {"live", kHostLive},
        {"melodyne", kHostMelodyne},
        {"vstmanlib", kHostVstManLib},
        {"aulab", kHostAuLab},
        {"garageband", kHostGarageBand},
        {"forte", kHostForte},
        {"chainer", kHostChainer},
        {"audition", kHostAudition},
        {"orion", kHostOrion},
        {"sawstudio", kHostSawStudio},
        {"logic", kHostLogic},
        {"digital", kHostDigital},
        {"audiomulch", kHostAudioMulch},
        {"presonus", kHostPresonus},
        {"vst3plugintesthost", kHostVst3PluginTestHost},
        {"protools", kHostProTools},
        {"ardour", kHostArdour},
        {"standalone", kHostStandalone},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The bare key must match by itself, with nothing around it.
        EXPECT_EQ(IdentifyHost(c.name), c.kind);
        // A key matches anywhere inside the name.
        EXPECT_EQ(IdentifyHost((std::string("My ") + c.name + " 10.2").c_str()), c.kind);
    }
}

TEST(IdentifyHost, CapitalLettersMatchLikeLowerCase)
{
    EXPECT_EQ(IdentifyHost("REAPER"), kHostReaper);
    EXPECT_EQ(IdentifyHost("Steinberg Cubase Pro"), kHostCubase);
    EXPECT_EQ(IdentifyHost("VST3PluginTestHost"), kHostVst3PluginTestHost);
}

TEST(IdentifyHost, KeyOrderBreaksTies)
{
    // Position in the name doesn't count: Nuendo comes first here, but the cubase key is tried
    // earlier.
    EXPECT_EQ(IdentifyHost("Nuendo and Cubase"), kHostCubase);
    // "live" is tested before the later keys, also inside longer words.
    EXPECT_EQ(IdentifyHost("GarageBand Live"), kHostLive);
    // "delivers" contains "live", which beats the whole word "Logic"; "Oliver's" below does the
    // same to "Digital". Moving the live key would change these results.
    EXPECT_EQ(IdentifyHost("Logic delivers"), kHostLive);
    EXPECT_EQ(IdentifyHost("Oliver's Digital Desk"), kHostLive);
    EXPECT_EQ(IdentifyHost("Ardour Standalone"), kHostArdour);
}

TEST(IdentifyHost, NoKeyGivesUnknown)
{
    // The space keeps this from containing the key "protools".
    EXPECT_EQ(IdentifyHost("pro tools"), kHostUnknown); // keys are matched exactly
    EXPECT_EQ(IdentifyHost(""), kHostUnknown);
    EXPECT_EQ(IdentifyHost("Bitwig Studio"), kHostUnknown);
    // Null is allowed and counts as a name without a key.
    EXPECT_EQ(IdentifyHost(nullptr), kHostUnknown);
}
} // namespace
