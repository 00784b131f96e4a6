#pragma once
#include "framework/IPlugBase.h"

#include <string>

// What an LV2 bundle says of a plug-in besides its parameter records: names of the bundle's
// files, the URIs and the version. The writer below takes everything else (ports, ranges,
// defaults, units, list entries, presets) from the live plug-in object.
struct LV2BundleDescription
{
    std::string pluginUri;   // a stable URI of the plug-in's own, e.g. "urn:vendor:plugin"
    std::string pluginClass; // the lv2: class besides lv2:Plugin, e.g. "LimiterPlugin"
    std::string licenseUri;
    std::string licenseText; // the license's rdfs:label
    std::string dspBinary;   // file names inside the bundle
    std::string uiBinary;
    std::string pluginFile;
    std::string presetsFile;
    int minorVersion = 0;
    int microVersion = 0;

    std::string UiUri() const { return pluginUri + "#ui"; }
    // The preset's URI: the plug-in's with "#preset-" and the name's symbol.
    std::string PresetUri(const char* presetName) const;
};

// The Turtle of an LV2 bundle for a mono effect with LV2PortLayout's ports. Port symbols are the
// parameter names in lower case with "_" for every run of other characters ("Makeup Gain" is
// "makeup_gain"). A parameter is an lv2:integer port when its kind is integer or list, a list
// also an lv2:enumeration with one lv2:scalePoint per entry, a switch lv2:toggled; its unit
// label "ms", "dB", "Hz" or "%" is the units: unit of that name. Output readings are control
// output ports that the UI is notified of.
namespace LV2Turtle
{
// The symbol of a name, as above.
std::string Symbol(const char* name);
// manifest.ttl: the plug-in, its UI and its presets, with their binaries and files.
std::string Manifest(const IPlugBase& plug, const LV2BundleDescription& bundle);
// The plug-in's file: identity, features, state, ports and UI.
std::string Plugin(const IPlugBase& plug, const LV2BundleDescription& bundle);
// The presets' file: each preset's label and the values of the parameters it stores
// (IPlugBase::StoredParamCount), read by loading each preset into plug in turn.
std::string Presets(IPlugBase& plug, const LV2BundleDescription& bundle);
} // namespace LV2Turtle
