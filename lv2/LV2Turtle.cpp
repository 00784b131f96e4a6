/*
 * Builds the three Turtle texts of an LV2 bundle as strings from a plug-in object and a bundle
 * description. Manifest names the plug-in, its UI and its presets and points to the files with the
 * details, Plugin writes the ports and the UI, and Presets writes stored values. The texts refer
 * to one another by URI and port symbol, so all of them go through the same PresetUri, UiUri and
 * Symbol functions. Manifest and Plugin only read the plug-in, whereas Presets loads presets into
 * it.
 */
#include "lv2/LV2Turtle.h"

#include "lv2/LV2PortLayout.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

namespace
{
// Written at the top of all three texts. A prefix used by a writer below must be declared here, or
// the text won't parse; one that a text doesn't use does no harm.
const char* const kPrefixes = "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                              "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                              "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                              "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                              "@prefix pprops: <http://lv2plug.in/ns/ext/port-props#> .\n"
                              "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                              "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                              "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                              "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                              "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                              "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                              "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                              "@prefix bufsz: <http://lv2plug.in/ns/ext/buf-size#> .\n\n";

// A Turtle decimal: always with a point (or an exponent), so it reads as a number of the kind
// the ports hold.
std::string Decimal(double v)
{
    char text[40];
    // The comparison is also true for negative zero, which would otherwise print as "-0". Nine
    // significant digits are enough to bring back the exact float a port holds.
    std::snprintf(text, sizeof text, "%.9g", v == 0.0 ? 0.0 : v);
    std::string out = text;
    // 20 prints as "20" and becomes "20.0"; 0.5 already has its point and 1e-10 its exponent, so
    // they stay as they are.
    if (out.find_first_of(".eEn") == std::string::npos)
        out += ".0";
    return out;
}

std::string Quoted(const char* text)
{
    std::string out = "\"";
    for (const char* c = text; *c != '\0'; ++c)
    {
        // A quote or backslash would end or alter the Turtle string, so it gets a backslash before
        // it: 7" becomes "7\"". Bytes of UTF-8 characters pass through unchanged.
        if (*c == '"' || *c == '\\')
            out += '\\';
        out += *c;
    }
    return out + "\"";
}

std::string Uri(const std::string& uri)
{
    // Nothing is escaped, so the text must already be a valid URI.
    return "<" + uri + ">";
}

// The units: unit for a parameter's label, or null when units has none for it.
const char* UnitFor(const char* label)
{
    struct Known
    {
        const char* label;
        const char* unit;
    };
    static const Known known[] = {
        {"ms", "units:ms"}, {"dB", "units:db"}, {"Hz", "units:hz"}, {"%", "units:pc"}};
    for (const Known& k : known)
    {
        // The match is exact, case included: "dB" finds its unit, "db" gives null and the port
        // goes without one.
        if (std::strcmp(label, k.label) == 0)
            return k.unit;
    }
    return nullptr;
}

// Writes the inside of one port's brackets; the caller writes the brackets themselves. Each
// statement ends in a semicolon, so optional ones can follow in any number, and Turtle accepts the
// last semicolon before the closing bracket.
void WriteParamPort(std::ostream& out, const IPlugParameter& p, std::uint32_t index)
{
    const bool output = p.IsOutput();
    out << "    a lv2:" << (output ? "OutputPort" : "InputPort") << " , lv2:ControlPort ;\n"
        << "    lv2:index " << index << " ;\n"
        << "    lv2:symbol " << Quoted(LV2Turtle::Symbol(p.Name()).c_str()) << " ;\n"
        << "    lv2:name " << Quoted(p.Name()) << " ;\n";
    // An output's value comes from the plug-in, so there is no starting value for the host to set.
    if (!output)
        out << "    lv2:default " << Decimal(p.Default()) << " ;\n";
    out << "    lv2:minimum " << Decimal(p.Min()) << " ;\n"
        << "    lv2:maximum " << Decimal(p.Max()) << " ;\n";
    if (const char* unit = UnitFor(p.Label()))
        out << "    units:unit " << unit << " ;\n";
    switch (p.Kind())
    {
    case kParamSwitch:
        out << "    lv2:portProperty lv2:toggled , lv2:integer ;\n";
        break;
    case kParamInteger:
        out << "    lv2:portProperty lv2:integer ;\n";
        break;
    case kParamList:
        out << "    lv2:portProperty lv2:integer , lv2:enumeration ;\n";
        // Both ends count: a list from 0 to 2 gets three scale points, with the values 0.0, 1.0
        // and 2.0.
        for (int v = static_cast<int>(p.Min()); v <= static_cast<int>(p.Max()); ++v)
        {
            out << "    lv2:scalePoint [ rdfs:label " << Quoted(p.ValueText(v)) << " ; rdf:value "
                << Decimal(v) << " ] ;\n";
        }
        break;
    default:
        break;
    }
    // A repeated lv2:portProperty adds to the properties written above and doesn't replace them.
    if (!p.Automatable() && !output)
        out << "    lv2:portProperty pprops:notAutomatic ;\n";
}
} // namespace

std::string LV2BundleDescription::PresetUri(const char* presetName) const
{
    std::string symbol = LV2Turtle::Symbol(presetName);
    // "Soft Clip" gives the symbol "soft_clip" and the ending "#preset-soft-clip". Names that
    // differ only in case or punctuation give the same URI, so preset names need to differ in
    // their letters or digits.
    for (char& c : symbol)
        c = c == '_' ? '-' : c;
    return pluginUri + "#preset-" + symbol;
}

std::string LV2Turtle::Symbol(const char* name)
{
    std::string out;
    bool gap = false;
    for (const char* c = name; *c != '\0'; ++c)
    {
        const auto u = static_cast<unsigned char>(*c);
        // isalnum depends on the locale, and the second test keeps the symbol to ASCII. The
        // unsigned cast above matters because a negative char is not a valid argument for it.
        if (std::isalnum(u) != 0 && u < 0x80)
        {
            // The separator waits for the next kept character, so a run gives one "_" and none is
            // left at either end: " Gain (dB) " becomes "gain_db".
            if (gap && !out.empty())
                out += '_';
            gap = false;
            out += static_cast<char>(std::tolower(u));
        }
        else
        {
            gap = true;
        }
    }
    // An LV2 symbol can't be empty or start with a digit: "2x Mode" becomes "p_2x_mode", and a
    // name with no usable character becomes "p_".
    if (out.empty() || std::isdigit(static_cast<unsigned char>(out[0])) != 0)
        out = "p_" + out;
    return out;
}

std::string LV2Turtle::Manifest(const IPlugBase& plug, const LV2BundleDescription& bundle)
{
    std::ostringstream out;
    out << kPrefixes;
    // The file names are relative URIs, which a host resolves against the bundle's directory.
    out << Uri(bundle.pluginUri) << "\n    a lv2:Plugin ;\n    lv2:binary <" << bundle.dspBinary
        << "> ;\n    rdfs:seeAlso <" << bundle.pluginFile << "> .\n\n";
    out << Uri(bundle.UiUri()) << "\n    a ui:X11UI ;\n    lv2:binary <" << bundle.uiBinary
        << "> ;\n    rdfs:seeAlso <" << bundle.pluginFile << "> .\n";
    for (int i = 0; i < plug.PresetCount(); ++i)
    {
        out << "\n"
            << Uri(bundle.PresetUri(plug.PresetName(i))) << "\n    a pset:Preset ;\n"
            << "    lv2:appliesTo " << Uri(bundle.pluginUri) << " ;\n"
            << "    rdfs:label " << Quoted(plug.PresetName(i)) << " ;\n"
            << "    rdfs:seeAlso <" << bundle.presetsFile << "> .\n";
    }
    return out.str();
}

std::string LV2Turtle::Plugin(const IPlugBase& plug, const LV2BundleDescription& bundle)
{
    const LV2PortLayout layout(plug);
    std::ostringstream out;
    out << kPrefixes;
    out << Uri(bundle.licenseUri) << "\n    rdfs:label " << Quoted(bundle.licenseText.c_str())
        << " .\n\n";
    out << Uri(bundle.pluginUri) << "\n    a lv2:Plugin , lv2:" << bundle.pluginClass
        << " , doap:Project ;\n"
        << "    doap:name " << Quoted(plug.EffectName()) << " ;\n"
        << "    doap:license " << Uri(bundle.licenseUri) << " ;\n"
        << "    doap:maintainer [ a foaf:Organization ; foaf:name "
        << Quoted(plug.ManufacturerName()) << " ] ;\n"
        << "    lv2:minorVersion " << bundle.minorVersion << " ;\n"
        << "    lv2:microVersion " << bundle.microVersion << " ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable , urid:map , opts:options ;\n"
        << "    opts:supportedOption bufsz:maxBlockLength , bufsz:nominalBlockLength ;\n"
        << "    lv2:extensionData state:interface ;\n"
        << "    ui:ui " << Uri(bundle.UiUri()) << " ;\n";
    // All ports are objects of a single lv2:port statement, parted by "] , [". Their indices must
    // run without a gap: with 3 parameters the audio ports are 0 and 1, the parameters 2 to 4,
    // Enabled 5 and latency 6.
    out << "    lv2:port [\n"
        << "    a lv2:InputPort , lv2:AudioPort ;\n    lv2:index " << LV2PortLayout::kAudioIn
        << " ;\n    lv2:symbol \"in\" ;\n    lv2:name \"Input\" ;\n"
        << "  ] , [\n"
        << "    a lv2:OutputPort , lv2:AudioPort ;\n    lv2:index " << LV2PortLayout::kAudioOut
        << " ;\n    lv2:symbol \"out\" ;\n    lv2:name \"Output\" ;\n";
    for (int i = 0; i < plug.ParamCount(); ++i)
    {
        out << "  ] , [\n";
        // The index comes from the same layout the UI uses to turn a port back into a parameter.
        WriteParamPort(out, *plug.Param(i), layout.ParamPort(i));
    }
    // The default of 1 means processing, so the effect isn't bypassed until the host says so.
    out << "  ] , [\n"
        << "    a lv2:InputPort , lv2:ControlPort ;\n    lv2:index " << layout.EnabledPort()
        << " ;\n    lv2:symbol \"enabled\" ;\n    lv2:name \"Enabled\" ;\n"
        << "    lv2:designation lv2:enabled ;\n"
        << "    lv2:portProperty lv2:toggled , lv2:integer ;\n"
        << "    lv2:default 1 ;\n    lv2:minimum 0 ;\n    lv2:maximum 1 ;\n"
        << "  ] , [\n"
        << "    a lv2:OutputPort , lv2:ControlPort ;\n    lv2:index " << layout.LatencyPort()
        << " ;\n    lv2:symbol \"latency\" ;\n    lv2:name \"Latency\" ;\n"
        << "    lv2:designation lv2:latency ;\n"
        << "    lv2:portProperty lv2:reportsLatency , lv2:integer , pprops:notOnGUI ;\n"
        << "    units:unit units:frame ;\n"
        << "  ] .\n\n";
    out << Uri(bundle.UiUri()) << "\n    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:idleInterface , ui:parent ;\n"
        << "    lv2:optionalFeature ui:resize , ui:touch , opts:options , urid:map ;\n"
        << "    lv2:extensionData ui:idleInterface ;\n"
        << "    opts:supportedOption ui:scaleFactor";
    for (int i = 0; i < plug.ParamCount(); ++i)
    {
        // By default a host tells a UI about control inputs only, so output readings have to be
        // asked for here. Each request starts with the semicolon that ends the statement before
        // it, which lets the final point below close the block even when there are no outputs.
        if (plug.Param(i)->IsOutput())
            out << " ;\n    ui:portNotification [ ui:plugin " << Uri(bundle.pluginUri)
                << " ; lv2:symbol " << Quoted(Symbol(plug.Param(i)->Name()).c_str())
                << " ; ui:notifyType ui:floatProtocol ]";
    }
    out << " .\n";
    return out.str();
}

// The plug-in is left holding the last preset that loaded, so a caller that needs its earlier
// values must save them first.
std::string LV2Turtle::Presets(IPlugBase& plug, const LV2BundleDescription& bundle)
{
    std::ostringstream out;
    out << kPrefixes;
    for (int i = 0; i < plug.PresetCount(); ++i)
    {
        // A preset that doesn't load gets no block, since the values read below would not be its
        // own.
        if (!plug.LoadPreset(i))
            continue;
        out << Uri(bundle.PresetUri(plug.PresetName(i))) << "\n    a pset:Preset ;\n"
            << "    lv2:appliesTo " << Uri(bundle.pluginUri) << " ;\n"
            << "    rdfs:label " << Quoted(plug.PresetName(i));
        // Counts from parameter 0, so the stored parameters must come before those that aren't
        // stored.
        for (int p = 0; p < plug.StoredParamCount(); ++p)
        {
            // The symbol must equal the one WriteParamPort gives the port, as a host matches
            // preset values to ports by it. The value is in plain units, like the port's range.
            out << " ;\n    lv2:port [ lv2:symbol " << Quoted(Symbol(plug.Param(p)->Name()).c_str())
                << " ; pset:value " << Decimal(plug.Param(p)->Value()) << " ]";
        }
        out << " .\n\n";
    }
    return out.str();
}
