/*
 * Turns preset and NAME=VALUE requests into normalised parameter values and lists what a plug-in
 * offers. ResolvePluginSettings runs ResolvePreset first and then ResolveSet for each request in
 * order; both append to one shared change list, and the first failure ends the run with its
 * message in error. Values are only collected here, so the caller has to send them to the plug-in,
 * in list order. DescribePlugin uses the same helpers for list items and program lists as the
 * resolvers, so the item texts and preset numbers it prints are ones the resolvers look up. The
 * plug-in must be initialised before either entry point is called.
 */
#include "PluginSettings.h"

#include "vst3host/HostText.h"
#include "vst3host/Vst3Plugin.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using namespace Steinberg;
using vst3host::Utf16ToUtf8;

namespace
{
std::string Lower(std::string text)
{
    // The cast to unsigned char is required: std::tolower is undefined for negative values, which
    // the bytes of non-ASCII UTF-8 text are where char is signed.
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// %g keeps six significant digits and drops trailing zeros: 40.0 gives "40", 1234567 gives
// "1.23457e+06". It serves messages and listings, not values sent to the plug-in.
std::string Number(double value)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%g", value);
    return text;
}

std::string JoinNames(const std::vector<std::string>& names)
{
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ", ") + name;
    return joined;
}

std::string ParameterNames(const vst3host::Vst3Plugin& plugin)
{
    std::vector<std::string> names;
    for (const Vst::ParameterInfo& info : plugin.Parameters())
        names.push_back(Utf16ToUtf8(info.title));
    return names.empty() ? "none" : JoinNames(names);
}

// The program list that belongs to the program-change parameter: the one with its ID, else the
// first with programs.
const vst3host::Vst3ProgramList* PresetList(const std::vector<vst3host::Vst3ProgramList>& lists,
                                            Vst::ParamID parameter)
{
    // The result points into `lists`, so the caller must keep that vector alive while using it.
    // Lists without programs are passed over even when the ID matches, which keeps the program
    // count that ResolvePreset divides by above zero.
    for (const vst3host::Vst3ProgramList& list : lists)
    {
        if (static_cast<Vst::ParamID>(list.id) == parameter && !list.programs.empty())
            return &list;
    }
    for (const vst3host::Vst3ProgramList& list : lists)
    {
        if (!list.programs.empty())
            return &list;
    }
    return nullptr;
}

bool ParseIndex(const std::string& text, long& index)
{
    // Digits alone are let through, because strtol would also take leading spaces and a sign; "-1"
    // or "+2" is therefore treated as an unknown name.
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(),
                     [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    errno = 0;
    index = std::strtol(text.c_str(), nullptr, 10);
    return errno == 0;
}

bool ParseNumber(const std::string& text, double& value)
{
    // strtod skips leading white space by itself, so it is refused here.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0])))
        return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an old value would
    // look like a failure.
    errno = 0;
    value = std::strtod(text.c_str(), &end);
    // The end check refuses trailing text such as "3dB", and isfinite refuses "inf" and "nan",
    // which strtod accepts.
    return errno == 0 && *end == '\0' && std::isfinite(value);
}

bool IsList(const Vst::ParameterInfo& info)
{
    // A step count above zero also protects the divisions by stepCount in ListItems and
    // ResolveSet.
    return (info.flags & Vst::ParameterInfo::kIsList) != 0 && info.stepCount > 0;
}

// A list parameter's items as the host shows them, in order: the texts of k / stepCount.
std::vector<std::string> ListItems(const vst3host::Vst3Plugin& plugin,
                                   const Vst::ParameterInfo& info)
{
    std::vector<std::string> items;
    // The upper bound is inclusive, since stepCount counts the steps between items: 3 steps give 4
    // items, at 0, 1/3, 2/3 and 1.
    for (int32 k = 0; k <= info.stepCount; ++k)
        items.push_back(plugin.ParamText(info.id, static_cast<double>(k) /
                                                      static_cast<double>(info.stepCount)));
    return items;
}

bool ResolvePreset(vst3host::Vst3Plugin& plugin, const std::string& wanted,
                   std::vector<ParamChange>& changes, std::string& error)
{
    const Vst::ParameterInfo* parameter = plugin.ProgramChangeParameter();
    const std::vector<vst3host::Vst3ProgramList> lists = plugin.ProgramLists();
    const vst3host::Vst3ProgramList* list = parameter ? PresetList(lists, parameter->id) : nullptr;
    if (list == nullptr)
    {
        error = "--preset " + wanted + ": the plug-in has no presets";
        return false;
    }
    const auto count = static_cast<long>(list->programs.size());
    long index = -1;
    // Names are tried before indexes, so a program called "2" wins over the program at index 2.
    // Among equal names the first is taken.
    for (long i = 0; i < count && index < 0; ++i)
    {
        if (Lower(list->programs[static_cast<std::size_t>(i)]) == Lower(wanted))
            index = i;
    }
    if (index < 0 && ParseIndex(wanted, index) && index >= count)
    {
        error = "--preset " + wanted + ": no such preset (presets 0 to " +
                std::to_string(count - 1) + ": " + JoinNames(list->programs) + ")";
        return false;
    }
    if (index < 0)
    {
        error = "unknown preset '" + wanted + "' (presets: " + JoinNames(list->programs) + ")";
        return false;
    }
    // index / count, nudged up where rounding would make value × count fall below the index.
    double value = static_cast<double>(index) / static_cast<double>(count);
    // With 49 programs, 1 / 49 × 49 comes out just under 1 in double arithmetic, and floor would
    // select program 0; the next double up selects program 1.
    if (std::floor(value * static_cast<double>(count)) < static_cast<double>(index))
        value = std::nextafter(value, 1.0);
    changes.push_back({parameter->id, value});
    return true;
}

bool ResolveSet(vst3host::Vst3Plugin& plugin, const std::string& request,
                std::vector<ParamChange>& changes, std::string& error)
{
    // The split is at the first '=', so the value may contain more of them, but a title with one
    // cannot be addressed.
    const std::size_t equals = request.find('=');
    if (equals == std::string::npos || equals == 0)
    {
        error = "--set wants NAME=VALUE, not '" + request + "'";
        return false;
    }
    const std::string name = request.substr(0, equals);
    const std::string text = request.substr(equals + 1);
    const Vst::ParameterInfo* info = plugin.FindParameter(name);
    if (info == nullptr)
    {
        error = "unknown parameter '" + name + "' (parameters: " + ParameterNames(plugin) + ")";
        return false;
    }
    const std::string title = Utf16ToUtf8(info->title);
    if ((info->flags & Vst::ParameterInfo::kIsReadOnly) != 0)
    {
        error = "--set " + title + ": a read-only reading, not a setting";
        return false;
    }
    if (IsList(*info))
    {
        // An item by its text (ASCII letter case ignored), as the host shows it.
        const std::vector<std::string> items = ListItems(plugin, *info);
        for (std::size_t k = 0; k < items.size(); ++k)
        {
            if (Lower(items[k]) == Lower(text))
            {
                // The same k / stepCount as in ListItems, so the value sent is the one whose text
                // matched: item 2 with 4 steps gives 0.5.
                changes.push_back(
                    {info->id, static_cast<double>(k) / static_cast<double>(info->stepCount)});
                return true;
            }
        }
        error =
            "--set " + title + ": unknown item '" + text + "' (items: " + JoinNames(items) + ")";
        return false;
    }
    double value = 0.0;
    if (!ParseNumber(text, value))
    {
        error = "--set " + title + ": '" + text + "' is not a number";
        return false;
    }
    double low = plugin.NormalizedToPlain(info->id, 0.0);
    double high = plugin.NormalizedToPlain(info->id, 1.0);
    // A falling curve has its larger plain value at normalised 0; the range check needs the ends
    // in order.
    if (low > high)
        std::swap(low, high);
    // The ends come from the plug-in's curve and may miss a round limit by a rounding step.
    const double slack = 1e-9 * std::max(1.0, high - low);
    // Written as a negated "inside" test so that a NaN end from the plug-in's conversion is
    // refused too. For a range of 0 to 40 the slack is 4e-8.
    if (!(value >= low - slack && value <= high + slack))
    {
        const std::string units = Utf16ToUtf8(info->units);
        error = "--set " + title + ": " + text + " is outside the range " + Number(low) + " to " +
                Number(high) + (units.empty() ? "" : " " + units);
        return false;
    }
    // A value accepted within the slack may convert to slightly below 0 or above 1; the clamp
    // brings it back into the normalised range.
    const double normalized = std::clamp(plugin.PlainToNormalized(info->id, value), 0.0, 1.0);
    changes.push_back({info->id, normalized});
    return true;
}
} // namespace

bool ResolvePluginSettings(vst3host::Vst3Plugin& plugin, const std::string* preset,
                           const std::vector<std::string>& sets, std::vector<ParamChange>& changes,
                           std::string& error)
{
    // Results of an earlier call are dropped. After a failure the list may still hold the requests
    // resolved before the bad one, so use it only when the result is true.
    changes.clear();
    if (preset != nullptr && !ResolvePreset(plugin, *preset, changes, error))
        return false;
    for (const std::string& request : sets)
    {
        if (!ResolveSet(plugin, request, changes, error))
            return false;
    }
    return true;
}

std::string DescribePlugin(vst3host::Vst3Plugin& plugin)
{
    std::string text = "parameters of " + plugin.ClassName() + ":\n";
    for (const Vst::ParameterInfo& info : plugin.Parameters())
    {
        const std::string units = Utf16ToUtf8(info.units);
        const double current = plugin.GetParamNormalized(info.id);
        // Stays empty for a parameter that is no list, which sends it to the range form below.
        const std::vector<std::string> items =
            IsList(info) ? ListItems(plugin, info) : std::vector<std::string>();
        // A list whose items show no text (a switch) is listed by its range.
        if (!items.empty() && std::none_of(items.begin(), items.end(),
                                           [](const std::string& item) { return item.empty(); }))
        {
            text += "  " + Utf16ToUtf8(info.title) + ": one of " + JoinNames(items) + ", now " +
                    plugin.ParamText(info.id, current) + "\n";
            continue;
        }
        const bool reading = (info.flags & Vst::ParameterInfo::kIsReadOnly) != 0;
        text += "  " + Utf16ToUtf8(info.title) + ": " +
                Number(plugin.NormalizedToPlain(info.id, 0.0)) + " to " +
                Number(plugin.NormalizedToPlain(info.id, 1.0)) +
                (units.empty() ? "" : " " + units) + ", now " +
                Number(plugin.NormalizedToPlain(info.id, current));
        // The plug-in's own text for the current value follows the plain number in brackets,
        // unless it is empty.
        const std::string shown = plugin.ParamText(info.id, current);
        text += shown.empty() ? "" : " (" + shown + ")";
        text += reading ? ", read-only reading\n" : "\n";
    }
    const Vst::ParameterInfo* parameter = plugin.ProgramChangeParameter();
    const std::vector<vst3host::Vst3ProgramList> lists = plugin.ProgramLists();
    const vst3host::Vst3ProgramList* list = parameter ? PresetList(lists, parameter->id) : nullptr;
    if (list == nullptr)
        return text + "presets: none\n";
    text += "presets:\n";
    // Numbered from 0, matching the index that --preset takes.
    for (std::size_t i = 0; i < list->programs.size(); ++i)
        text += "  " + std::to_string(i) + ": " + list->programs[i] + "\n";
    return text;
}
