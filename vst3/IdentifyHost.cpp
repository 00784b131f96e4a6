/*
 * Finds a host's kind by lowering a copy of its name and searching that copy for the keys of an
 * ordered table, where the first hit decides.
 */
#include "IdentifyHost.h"

#include <string>

namespace
{
struct HostKey
{
    // Must be written in lower case: the name is lowered before the search, so a key with a
    // capital would never match.
    const char* key;
    HostKind kind;
};

// Tested in this order; the order is the tie-break (e.g. "live" before "garageband" and
// "logic", "cubase" before "nuendo").
const HostKey kHostKeys[] = {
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
} // namespace

HostKind IdentifyHost(const char* name)
{
    if (name == nullptr)
        return kHostUnknown;
    std::string lower(name);
    for (char& c : lower)
    {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    for (const HostKey& entry : kHostKeys)
    {
        // The match ignores word boundaries: "Delivery" contains "live" and gives kHostLive, so a
        // short key can catch unrelated names.
        if (lower.find(entry.key) != std::string::npos)
            return entry.kind;
    }
    return kHostUnknown;
}
