#pragma once
#include "vst3/api/BaseTypes.h"
#include "vst3host/Vst3Module.h"

#include <string>
#include <vector>

// What a bundle's Contents/Resources/moduleinfo.json says, in the layout VST3 hosts read (SDK
// 3.7.8): the module's name and version, the factory info, the compatibility list (empty) and
// one entry per class of the factory with its snapshots.

// One editor snapshot of a class: the scale factor and the path relative to Contents/Resources.
struct ModuleSnapshot
{
    double scale = 1.0;
    std::string path;
};

// The 32-character text form of a class ID: its four 32-bit words as 8 uppercase hex digits
// each. The bytes are read in this platform's layout, so Windows and Linux give the same text.
std::string ClassIdText(const Steinberg::char8 (&cid)[16]);

// The snapshots of `classId` in `resourcesFolder`/Snapshots: <CID>_snapshot.png at scale 1 and
// <CID>_snapshot_<scale>x.png (e.g. _snapshot_2.0x.png), sorted by scale.
std::vector<ModuleSnapshot> FindSnapshots(const std::string& resourcesFolder,
                                          const std::string& classId);

// The JSON text for a loaded module. `name` is the bundle's base name; the module's version is
// its first class's version. Class texts come from the 8-bit class info (PClassInfo2 when the
// factory offers it).
std::string ModuleInfoJson(const vst3host::Vst3Module& module, const std::string& name,
                           const std::string& resourcesFolder);
