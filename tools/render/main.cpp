// zarvo-render: renders a sound file through the limiter's VST3 module, offline, the way a host
// would play it, and reports the levels.
#include "Renderer.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace
{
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
    "  --no-progress       no progress bar (it is shown on a terminal for inputs over 5 s)\n"
    "  --help              this text\n"
    "\n"
    "The report gives the peak input and output levels in dBFS and the largest gain reduction:\n"
    "the largest per-sample drop of |output| below |input|, 20*log10(|in|/|out|) dB, over the\n"
    "samples whose input is above -60 dBFS, and the time where it is first seen (makeup gain\n"
    "counts against it, and a gain that starts low and fades in shows as reduction at the start;\n"
    "0 when the output never falls below the input).\n";

// Where the default module sits: ZarvoLimiter.vst3 in this program's folder.
std::string DefaultModule()
{
    char self[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
    std::string folder = ".";
    if (length > 0)
    {
        const std::string path(self, static_cast<std::size_t>(length));
        const std::size_t slash = path.find_last_of('/');
        if (slash != std::string::npos)
            folder = slash == 0 ? "/" : path.substr(0, slash);
    }
    return folder + "/ZarvoLimiter.vst3";
}

std::string Decibels(double linear)
{
    if (!(linear > 0.0))
        return "-inf";
    const double db = 20.0 * std::log10(linear);
    char text[32];
    std::snprintf(text, sizeof(text), "%.2f", std::fabs(db) < 0.005 ? 0.0 : db); // never "-0.00"
    return text;
}

int UsageError(const std::string& message)
{
    std::fprintf(stderr, "zarvo-render: %s (see --help)\n", message.c_str());
    return 2;
}

bool ParseBlock(const std::string& text, int& block)
{
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || value < 1 || value > (1 << 20))
        return false;
    block = static_cast<int>(value);
    return true;
}
} // namespace

int main(int argc, char** argv)
{
    RenderSettings settings;
    settings.modulePath = DefaultModule();
    bool list = false;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i)
    {
        std::string argument = argv[i];
        std::string value;
        bool hasValue = false;
        const std::size_t equals = argument.find('=');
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
                value = argv[++i];
            }
            into = value;
            return true;
        };
        const bool takesValue = argument == "--module" || argument == "--block" ||
                                argument == "--preset" || argument == "--set";
        std::string text;
        if (takesValue && !takeValue(text))
            return UsageError(argument + " needs a value");
        if (!takesValue && hasValue)
            return UsageError(argument + " takes no value");
        if (argument == "--help" || argument == "-h")
        {
            std::fputs(kUsage, stdout);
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
            settings.hasPreset = true;
            settings.preset = text;
        }
        else if (argument == "--set")
            settings.sets.push_back(text);
        else if (argument == "--demo")
            settings.demo = true;
        else if (argument == "--list")
            list = true;
        else if (argument == "--no-progress")
            settings.progress = false;
        else if (argument.size() > 1 && argument[0] == '-')
            return UsageError("unknown option " + argument);
        else
            positional.push_back(argument);
    }

    std::string error;
    if (list)
    {
        if (!positional.empty() || settings.demo)
            return UsageError("--list takes no files");
        std::string text;
        if (!DescribeModule(settings.modulePath, text, error))
        {
            std::fprintf(stderr, "zarvo-render: %s\n", error.c_str());
            return 1;
        }
        std::fputs(text.c_str(), stdout);
        return 0;
    }
    const std::size_t wanted = settings.demo ? 1 : 2;
    if (positional.size() != wanted)
        return UsageError(settings.demo ? "--demo wants one OUTPUT file"
                                        : "wants an INPUT and an OUTPUT file");
    if (!settings.demo)
        settings.input = positional[0];
    settings.output = positional.back();

    RenderReport report;
    if (!Render(settings, report, error))
    {
        std::fprintf(stderr, "zarvo-render: %s\n", error.c_str());
        return 1;
    }
    const double seconds = static_cast<double>(report.frames) / report.sampleRate;
    std::printf("%s: %.2f s, %d channel%s, %d Hz, %d-frame blocks, rendered in %.2f s\n",
                settings.output.c_str(), seconds, report.channels, report.channels == 1 ? "" : "s",
                report.sampleRate, settings.block, report.seconds);
    std::printf("peak in:  %s dBFS\n", Decibels(report.peakIn).c_str());
    std::printf("peak out: %s dBFS\n", Decibels(report.peakOut).c_str());
    std::printf("largest gain reduction: %.2f dB", report.largestReductionDb);
    if (report.largestReductionAt >= 0)
        std::printf(" at %.3f s",
                    static_cast<double>(report.largestReductionAt) / report.sampleRate);
    std::printf("\n");
    return 0;
}
