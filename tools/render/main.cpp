// zarvo-render: renders a sound file through the limiter's VST3 module, offline, the way a host
// would play it, and reports the levels.
#include "Renderer.h"
#include "ZarvoVersion.h"
#include "common/JsonText.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
// Printed whole by --help through fputs, which adds no newline of its own, so the last literal
// ends with one. Usage errors print a single line that points here instead of repeating the text.
const char* const kUsage =
    "usage: zarvo-render [options] INPUT OUTPUT\n"
    "       zarvo-render [options] --demo OUTPUT\n"
    "       zarvo-render [--module PATH] --list\n"
    "\n"
    "Renders INPUT through the ZarvoLimiter VST3 plug-in into OUTPUT, one mono instance per\n"
    "channel, in host-like blocks. OUTPUT keeps INPUT's format unless its extension names another\n"
    "file type; it is written to a temporary file beside it and appears only when the render\n"
    "succeeded, so OUTPUT may be INPUT.\n"
    "\n"
    "options:\n"
    "  --module PATH       the plug-in: a .vst3 bundle folder or the library itself\n"
    "                      (default: ZarvoLimiter.vst3 beside this program)\n"
    "  --block N           frames per process call (default 512)\n"
    "  --preset NAME|INDEX start from this preset (see --list)\n"
    "  --set NAME=VALUE    set a parameter in its own units, e.g. --set Threshold=-6;\n"
    "                      may be repeated and applies after --preset\n"
    "  --demo              render a generated 4-second 48 kHz demo signal (a -20 dBFS sine with\n"
    "                      a one-second 0 dBFS burst) instead of INPUT\n"
    "  --list              list the plug-in's parameters with their ranges, and its presets\n"
    "  --plot FILE.png     also draw the render: input and output waveforms and the gain\n"
    "                      reduction over time\n"
    "  --json              print the report as one JSON object on standard output\n"
    "  --no-progress       no progress bar (it is shown on a terminal once a render takes\n"
    "                      longer than a second)\n"
    "  --version           print the version (the plug-in's release this renderer belongs to)\n"
    "  --help              this text\n"
    "\n"
    "The output is aligned with the input: the plug-in's latency is taken out and the output\n"
    "has the input's length. The report gives, for input and output, the sample peak (dBFS),\n"
    "the true peak (dBTP, 4x oversampled) and the integrated loudness (LUFS, ITU-R BS.1770 /\n"
    "EBU R128). The gain\n"
    "reduction is measured against the plug-in's gain on quiet material, so makeup gain is no\n"
    "reduction: per frame 20*log10(gain * |in| / |out|) dB where the input is above -60 dBFS,\n"
    "with its peak and time, its average, and the time spent limiting (more than 0.1 dB). The\n"
    "fade-in after the plug-in's reset (its gain rising from 0) is left out and reported on its\n"
    "own line. With the ceiling on, its own part is given too: per frame 20*log10(|chain| /\n"
    "|out|) dB, where chain is the same input rendered with the ceiling off.\n";

// Where the default module sits: ZarvoLimiter.vst3 in this program's folder.
std::string DefaultModule()
{
    char self[PATH_MAX];
    // readlink writes no terminating zero, so the string below is built from the returned length.
    // A failure gives -1 and leaves the folder as ".", which makes the module path relative to the
    // working directory.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string folder = ".";
    if (length > 0)
    {
        // For a program at /opt/bin/zarvo-render the last slash is at index 8, so the folder
        // becomes /opt/bin and the result /opt/bin/ZarvoLimiter.vst3. A program directly under the
        // root has its slash at index 0, where the part before it would be empty.
        const std::string path(self, static_cast<std::size_t>(length));
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos)
            folder = slash == 0 ? "/" : path.substr(0, slash);
    }
    return folder + "/ZarvoLimiter.vst3";
}

// Takes a linear magnitude, not decibels: 1.0 gives "0.00" and 0.5 gives "-6.02".
std::string Decibels(double linear)
{
    // Written as a negation so that NaN lands here too, together with zero and negative values,
    // and never reaches log10.
    if (!(linear > 0.0))
        return "-inf";
    const double db = 20.0 * std::log10(linear);
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", std::fabs(db) < 0.005 ? 0.0 : db); // never "-0.00"
    return text;
}

// Returns the exit code so that main can print and leave in one statement. 2 means the command
// line was wrong; a render or listing that failed exits with 1.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "zarvo-render: %s (see --help)\n", message.c_str());
    return 2;
}

// A JSON number, or null for what JSON cannot hold (infinities, NaN).
std::string JsonNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return "null";
    char text[64];
    // Half a unit of the last printed digit: with 2 decimals it is 0.005, so -0.003 is printed as
    // 0.00 instead of keeping its sign.
    const double tiny = 0.5 * std::pow(10.0, -decimals);
    std::snprintf(text, sizeof(text), "%.*f", decimals, std::fabs(value) < tiny ? 0.0 : value);
    return text; // never "-0.00"
}

// Silence has no finite decibel value, so zero becomes null here where the text report says
// "-inf". An infinite input passes the test but is turned into null by JsonNumber.
std::string JsonDecibels(double linear)
{
    return linear > 0.0 ? JsonNumber(20.0 * std::log10(linear), 2) : "null";
}

// The value is already in LUFS, so it is only formatted. A reading that is not finite, such as
// that of a silent signal, is shown as "-inf".
std::string Loudness(double lufs)
{
    if (!std::isfinite(lufs))
        return "-inf";
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", lufs);
    return text;
}

// The two peaks are linear and are converted on the way out; the loudness is already logarithmic
// and must not be converted again.
std::string LevelsJson(const LevelFigures& levels)
{
    return "{\"peak_dbfs\": " + JsonDecibels(levels.peak) +
           ", \"true_peak_dbtp\": " + JsonDecibels(levels.truePeak) +
           ", \"integrated_lufs\": " + JsonNumber(levels.loudness, 2) + "}";
}

// Frame positions and counts are divided by the rate as doubles, so frame 72000 at 48000 Hz
// becomes 1.500000. Six decimals resolve a microsecond, finer than the 20.8 microseconds of one
// frame at that rate. A negative peakAt means there is no peak to place, hence null.
std::string ReductionJson(const GainReduction& gr, double rate)
{
    return "{\"peak_db\": " + JsonNumber(gr.peakDb, 2) + ", \"peak_at_seconds\": " +
           (gr.peakAt >= 0 ? JsonNumber(static_cast<double>(gr.peakAt) / rate, 6) : "null") +
           ", \"average_db\": " + JsonNumber(gr.averageDb, 2) + ", \"limiting_seconds\": " +
           JsonNumber(static_cast<double>(gr.limitingFrames) / rate, 6) +
           ", \"measured_seconds\": " +
           JsonNumber(static_cast<double>(gr.measuredFrames) / rate, 6) + "}";
}

// Serves both the whole reduction and the ceiling's part of it, with `what` as the line's label.
// The line is printed in pieces because the time of the peak is left out when peakAt is negative.
void PrintReduction(const char* what, const GainReduction& gr, double rate)
{
    std::printf("%s: peak %.2f dB", what, gr.peakDb);
    if (gr.peakAt >= 0)
        std::printf(" at %.3f s", static_cast<double>(gr.peakAt) / rate);
    std::printf(", average %.2f dB, limiting %.2f s of %.2f s\n", gr.averageDb,
                static_cast<double>(gr.limitingFrames) / rate,
                static_cast<double>(gr.measuredFrames) / rate);
}

// Prints one object over several printf calls, so their order and the commas at their ends make up
// its syntax. The strings built inside an argument list live until that statement ends, which
// keeps the c_str() pointers valid for the call.
void PrintJson(const RenderSettings& settings, const RenderReport& report)
{
    const double rate = report.sampleRate;
    const GainReduction& gr = report.reduction;
    // Opens the outer object, which stays open until the mastering entry. "seconds" is the length
    // of the audio, while "render_seconds" is the wall time spent. A demo run has no input file,
    // so its entry is a bare null, not a quoted name.
    std::printf("{\"input\": %s, \"output\": %s, \"seconds\": %s, \"channels\": %d, "
                "\"sample_rate\": %d, \"block\": %d, \"render_seconds\": %s,\n",
                settings.demo ? "null" : JsonQuoted(settings.input).c_str(),
                JsonQuoted(settings.output).c_str(),
                JsonNumber(static_cast<double>(report.frames) / rate, 6).c_str(), report.channels,
                report.sampleRate, settings.block, JsonNumber(report.seconds, 3).c_str());
    std::printf(" \"input_levels\": %s,\n", LevelsJson(report.input).c_str());
    std::printf(" \"output_levels\": %s,\n", LevelsJson(report.output).c_str());
    std::printf(" \"fade_in_seconds\": %s, \"steady_gain_db\": %s,\n",
                JsonNumber(static_cast<double>(report.fadeInFrames) / rate, 6).c_str(),
                JsonDecibels(report.steadyGain).c_str());
    std::printf(" \"latency_frames\": %d,\n", report.latency);
    std::printf(" \"gain_reduction\": %s,\n", ReductionJson(gr, rate).c_str());
    // The key is present with the ceiling off as well, as null, so a reader can tell "off" from a
    // ceiling that reduced nothing.
    std::printf(" \"ceiling_reduction\": %s,\n",
                report.ceiling ? ReductionJson(report.ceilingReduction, rate).c_str() : "null");
    // Both branches close the outer object, so this entry has to stay last. In the first one the
    // doubled brace ends the nested object and then the outer one.
    if (report.mastered)
        std::printf(" \"mastering\": {\"target_lufs\": %s, \"makeup_gain_db\": %s, "
                    "\"ceiling_dbtp\": %s, \"trial_renders\": %d}}\n",
                    JsonNumber(settings.loudness, 2).c_str(),
                    JsonNumber(report.mastering.makeupDb, 3).c_str(),
                    JsonNumber(report.mastering.ceilingDb, 2).c_str(), report.mastering.trials);
    else
        std::printf(" \"mastering\": null}\n");
}

// The same figures as PrintJson for a person to read. Lines for the ceiling, latency and mastering
// are left out when they do not apply, where the JSON keeps its keys.
void PrintText(const RenderSettings& settings, const RenderReport& report)
{
    const double rate = report.sampleRate;
    const double seconds = static_cast<double>(report.frames) / rate;
    std::printf("%s: %.2f s, %d channel%s, %d Hz, %d-frame blocks, rendered in %.2f s\n",
                settings.output.c_str(), seconds, report.channels, report.channels == 1 ? "" : "s",
                report.sampleRate, settings.block, report.seconds);
    std::printf("input:  peak %s dBFS, true peak %s dBTP, loudness %s LUFS\n",
                Decibels(report.input.peak).c_str(), Decibels(report.input.truePeak).c_str(),
                Loudness(report.input.loudness).c_str());
    std::printf("output: peak %s dBFS, true peak %s dBTP, loudness %s LUFS\n",
                Decibels(report.output.peak).c_str(), Decibels(report.output.truePeak).c_str(),
                Loudness(report.output.loudness).c_str());
    PrintReduction("gain reduction", report.reduction, rate);
    if (report.ceiling)
        PrintReduction("  of it the ceiling", report.ceilingReduction, rate);
    std::printf("fade-in after reset: %.3f s (not counted above)\n",
                static_cast<double>(report.fadeInFrames) / rate);
    // The factor 1000.0 makes this a floating-point division: 240 frames at 48000 Hz print as 5.00
    // ms.
    if (report.latency > 0)
        std::printf("latency: %d frames (%.2f ms), taken out\n", report.latency,
                    1000.0 * report.latency / rate);
    // The target comes from the request, while the gain and the ceiling come from what the search
    // reported.
    if (report.mastered)
        std::printf("mastered to %.1f LUFS: Makeup Gain %.2f dB, ceiling %.1f dBTP (true peak), "
                    "%d trial renders\n",
                    settings.loudness, report.mastering.makeupDb, report.mastering.ceilingDb,
                    report.mastering.trials);
}

// Accepts a number only when it fills the whole text and lies within the bounds, both included.
// `value` is overwritten even when the answer is false, so a caller must not go on with it after a
// failure.
bool ParseDecibels(const std::string& text, double low, double high, double& value)
{
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // strtod stops at the first character it cannot use, so "-6dB" leaves `end` at the "d" and is
    // refused. An empty text would leave it at the terminator and pass as 0, which is why
    // emptiness is tested separately.
    return !text.empty() && *end == '\0' && std::isfinite(value) && value >= low && value <= high;
}

// Unlike ParseDecibels, this leaves `block` untouched unless the text is accepted.
bool ParseBlock(const std::string& text, int& block)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    // The upper limit is 1048576, which makes the cast to int lossless. A number too large for
    // long comes back from strtol as LONG_MAX and fails the same range test.
    if (text.empty() || *end != '\0' || value < 1 || value > (1 << 20))
        return false;
    block = static_cast<int>(value);
    return true;
}
} // namespace

// Reads all the arguments first and checks how they combine afterwards, so options may come in any
// order. Then it either lists the module or renders and prints one report. --help and --version
// act as soon as they are met, before later arguments are looked at.
int main(int argc, char** argv)
{
    RenderSettings settings;
    settings.modulePath = DefaultModule();
    bool list = false;
    bool json = false;
    // Kept apart from the value because the default ceiling of -1 dB could also have been asked
    // for explicitly.
    bool ceilingGiven = false;
    // File names in command-line order. A lone "-" is too short to be taken for an option and ends
    // up here as well.
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        std::string value;
        // Tells "--preset=" with an empty value from "--preset", whose value is the next argument.
        bool hasValue = false;
        const std::size_t equals = argument.find('=');
        // Only the first "=" splits, so "--set=Threshold=-6" becomes "--set" with the value
        // "Threshold=-6". Arguments without the leading dashes stay whole, which lets a file name
        // contain "=".
        if (argument.rfind("--", 0) == 0 && equals != std::string::npos)
        {
            value = argument.substr(equals + 1);
            argument.erase(equals);
            hasValue = true;
        }
        const auto takeValue = [&](std::string& into)
        {
            if (!hasValue)
            {
                if (i + 1 >= argc)
                    return false;
                // Moves the loop's own index past the value, so it is not read again as a file or
                // an option. It may start with a dash, as negative decibels in "--ceiling -1" do.
                value = argv[++i];
            }
            into = value;
            return true;
        };
        // Each option that reads `text` below has to be named here; otherwise its value would be
        // refused, or `text` would stay empty.
        const bool takesValue = argument == "--module" || argument == "--block" ||
                                argument == "--preset" || argument == "--set" ||
                                argument == "--plot" || argument == "--loudness" ||
                                argument == "--ceiling";
        std::string text;
        if (takesValue && !takeValue(text))
            return UsageError(argument + " needs a value");
        // Runs before the names are matched, so an unknown "--foo=1" gets this message and not the
        // one about unknown options.
        if (!takesValue && hasValue)
            return UsageError(argument + " takes no value");
        if (argument == "--help" || argument == "-h")
        {
            std::fputs(kUsage, stdout);
            return 0;
        }
        else if (argument == "--version")
        {
            // The version macro has to expand to a string literal, because it is joined to its
            // neighbours at compile time.
            std::fputs("zarvo-render " ZARVO_VERSION_STRING "\n", stdout);
            return 0;
        }
        else if (argument == "--module")
            settings.modulePath = text;
        else if (argument == "--block")
        {
            if (!ParseBlock(text, settings.block))
                return UsageError("--block wants a frame count from 1 to 1048576, not '" + text +
                                  "'");
        }
        else if (argument == "--preset")
        {
            // The flag, not the name, records that a preset was asked for, so an empty name still
            // counts as a request.
            settings.hasPreset = true;
            settings.preset = text;
        }
        else if (argument == "--set")
            settings.sets.push_back(text);
        else if (argument == "--demo")
            settings.demo = true;
        else if (argument == "--list")
            list = true;
        else if (argument == "--plot")
        {
            // An empty path means "no picture" in the settings, so it cannot stand for a requested
            // one.
            if (text.empty())
                return UsageError("--plot needs a file name");
            settings.plotPath = text;
        }
        else if (argument == "--json")
            json = true;
        else if (argument == "--loudness")
        {
            if (!ParseDecibels(text, -70.0, 0.0, settings.loudness))
                return UsageError("--loudness wants LUFS from -70 to 0, not '" + text + "'");
            // Giving a target is what turns mastering on; there is no separate switch for it.
            settings.master = true;
        }
        else if (argument == "--ceiling")
        {
            if (!ParseDecibels(text, -20.0, 0.0, settings.ceilingDb))
                return UsageError("--ceiling wants dBTP from -20 to 0, not '" + text + "'");
            ceilingGiven = true;
        }
        else if (argument == "--no-progress")
            settings.progress = false;
        else if (argument.size() > 1 && argument[0] == '-')
            return UsageError("unknown option " + argument);
        else
            positional.push_back(argument);
    }

    std::string error;
    // Handled before the file count is checked, since a listing needs no files. Conflicting
    // options are refused before the module is described.
    if (list)
    {
        if (!positional.empty() || settings.demo)
            return UsageError("--list takes no files");
        if (settings.master)
            return UsageError("--list does not go with --loudness");
        if (json || !settings.plotPath.empty())
            return UsageError(std::string("--list does not go with ") +
                              (json ? "--json" : "--plot"));
        std::string text;
        if (!DescribeModule(settings.modulePath, text, error))
        {
            std::fprintf(stderr, "zarvo-render: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    // Can only be decided after the loop, because --loudness may follow --ceiling on the command
    // line.
    if (ceilingGiven && !settings.master)
        return UsageError("--ceiling goes with --loudness (else --set \"Ceiling Mode=True peak\" "
                          "--set Ceiling=DB)");
    const std::size_t wanted = settings.demo ? 1 : 2;
    if (positional.size() != wanted)
        return UsageError(settings.demo ? "--demo wants one OUTPUT file"
                                        : "wants an INPUT and an OUTPUT file");
    if (!settings.demo)
        settings.input = positional[0];
    // The last name is the output in both cases: index 0 with the demo, index 1 otherwise. The
    // count check above guarantees that the list is not empty here.
    settings.output = positional.back();
    // Needs both names filled in first. With the demo the input is empty and cannot equal a plot
    // path that is not. The output being the same as the input is deliberately not tested, since
    // that is allowed.
    if (!settings.plotPath.empty() &&
        (settings.plotPath == settings.output || settings.plotPath == settings.input))
        return UsageError("--plot wants a file of its own, not " + settings.plotPath);

    RenderReport report;
    // The report is printed only after success. Errors go to standard error, so standard output
    // holds no partial report when the render fails.
    if (!Render(settings, report, error))
    {
        std::fprintf(stderr, "zarvo-render: %s\n", error.c_str());
        return 1;
    }
    if (json)
        PrintJson(settings, report);
    else
        PrintText(settings, report);
    return 0;
}
