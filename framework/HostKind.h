#pragma once
#include <cstdint>

// The host application the plug-in runs in, as the binding identifies it from the host's name.
// The plug-in base stores it (kHostUnidentified until the binding has asked the host). The
// values are fixed: effects may compare them, and the gaps (6, 10, 11, 19) stay unused.
enum HostKind : std::int32_t
{
    kHostUnidentified = -1,
    kHostUnknown = 0,
    kHostReaper = 1,
    kHostProTools = 2,
    kHostCubase = 3,
    kHostNuendo = 4,
    kHostCakewalk = 5,
    kHostFruity = 7,
    kHostSamplitude = 8,
    kHostLive = 9,
    kHostMelodyne = 12,
    kHostVstManLib = 13,
    kHostAuLab = 14,
    kHostForte = 15,
    kHostChainer = 16,
    kHostAudition = 17,
    kHostOrion = 18,
    kHostSawStudio = 20,
    kHostLogic = 21,
    kHostGarageBand = 22,
    kHostDigital = 23,
    kHostStandalone = 24,
    kHostAudioMulch = 25,
    kHostPresonus = 26,
    kHostVst3PluginTestHost = 27,
    kHostArdour = 28,
};
