#pragma once
#include "vst3/api/VstTypes.h"

#include <string>
#include <vector>

namespace vst3host
{
class Vst3Plugin;
}

// One normalised value to send to the plug-in before the first block.
struct ParamChange
{
    Steinberg::Vst::ParamID id;
    Steinberg::Vst::ParamValue normalized;
};

// Turns the command line's --preset and --set requests into parameter changes, checked against
// an initialised plug-in. The preset goes first, so --set values apply on top of it.
//
// A preset is named by its program name (ASCII letter case ignored) or by its index, and chosen
// through the parameter flagged kIsProgramChange with the value index / count (the program count
// of the IUnitInfo program list). A --set request is NAME=VALUE with the parameter's title and a
// plain value in the parameter's own units; it must lie in the range from
// normalizedParamToPlain(0) to normalizedParamToPlain(1) and goes to the plug-in as
// plainParamToNormalized(value); a list parameter (kIsList) also takes an item by the text the
// plug-in shows for it (ASCII letter case ignored), and a read-only one takes nothing. False
// with a one-line `error` for anything that does not fit.
bool ResolvePluginSettings(vst3host::Vst3Plugin& plugin, const std::string* preset,
                           const std::vector<std::string>& sets, std::vector<ParamChange>& changes,
                           std::string& error);

// A listing of the plug-in's parameters (title, range or list items, units, current value, the
// read-only readings marked) and presets.
std::string DescribePlugin(vst3host::Vst3Plugin& plugin);
