#include "Renderer.h"

#include "AudioSource.h"
#include "PluginSettings.h"
#include "RenderPlot.h"
#include "TemporaryOutput.h"
#include "vst3host/HostText.h"
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <sndfile.h>
#include <unistd.h>

using namespace Steinberg;

namespace
{
constexpr std::int64_t kChunkFrames = 65536;  // frames read and written per file call, about
constexpr double kProgressAfterSeconds = 1.0; // of wall time
constexpr double kProbeLevel = 1e-5;          // -100 dBFS: far below any limiter threshold
constexpr double kProbeSeconds = 2.0;
constexpr double kFadeInToleranceDb = 0.01;

using Instances = std::vector<std::unique_ptr<vst3host::Vst3Plugin>>;

// A progress bar on stderr, redrawn when the percentage changes.
class ProgressBar
{
public:
    ProgressBar(std::int64_t frames, const char* what)
        : total(std::max<std::int64_t>(frames, 1)), label(what),
          start(std::chrono::steady_clock::now())
    {
    }
    ~ProgressBar()
    {
        if (shown >= 0)
            std::fprintf(stderr, "\r%60s\r", "");
    }
    // Draws nothing during the first second: short renders stay quiet.
    void Show(std::int64_t done)
    {
        if (shown < 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() <
                kProgressAfterSeconds)
            return;
        const int percent = static_cast<int>(100 * std::min(done, total) / total);
        if (percent == shown)
            return;
        shown = percent;
        constexpr int kWidth = 40;
        char bar[kWidth + 1];
        const int filled = percent * kWidth / 100;
        for (int i = 0; i < kWidth; ++i)
            bar[i] = i < filled ? '#' : '.';
        bar[kWidth] = 0;
        std::fprintf(stderr, "\r%s [%s] %3d%%", label, bar, percent);
        std::fflush(stderr);
    }

private:
    std::int64_t total;
    const char* label;
    std::chrono::steady_clock::time_point start;
    int shown = -1;
};

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The libsndfile format for `path`: the major type its extension names (else the source's), with
// the source's subtype when that type can hold it, else float, 24-bit or 16-bit PCM.
int OutputFormat(const std::string& path, int sourceFormat, int channels, int rate)
{
    int major = sourceFormat & SF_FORMAT_TYPEMASK;
    const std::size_t slash = path.find_last_of('/');
    const std::size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a directory: in /tmp/a.b/out the file has no
    // extension, and the source's type stands.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
    {
        const std::string extension = Lower(path.substr(dot + 1));
        int count = 0;
        sf_command(nullptr, SFC_GET_FORMAT_MAJOR_COUNT, &count, sizeof(count));
        for (int i = 0; i < count; ++i)
        {
            SF_FORMAT_INFO info = {};
            info.format = i;
            sf_command(nullptr, SFC_GET_FORMAT_MAJOR, &info, sizeof(info));
            if (info.extension != nullptr &&
                (extension == info.extension ||
                 (extension == "aif" && Lower(info.extension) == "aiff")))
            {
                major = info.format & SF_FORMAT_TYPEMASK;
                break;
            }
        }
    }
    const int subtypes[] = {sourceFormat & SF_FORMAT_SUBMASK, SF_FORMAT_FLOAT, SF_FORMAT_PCM_24,
                            SF_FORMAT_PCM_16};
    // The first subtype libsndfile accepts wins. A 24-bit source written as FLAC stays 24-bit,
    // while a float source, which FLAC cannot hold, falls through to 24-bit PCM.
    for (int subtype : subtypes)
    {
        SF_INFO info = {};
        info.channels = channels;
        info.samplerate = rate;
        info.format = major | subtype;
        if (sf_format_check(&info))
            return info.format;
    }
    return 0;
}

// Appends `count` initialised effects. On failure those made so far stay in `instances`, and the
// caller's vector destroys them. Mono is required because each instance is fed a single channel.
bool MakeInstances(vst3host::Vst3Module& module, int count, Instances& instances,
                   std::string& error)
{
    for (int c = 0; c < count; ++c)
    {
        std::unique_ptr<vst3host::Vst3Plugin> plugin = module.CreateEffect(error);
        if (!plugin)
            return false;
        plugin->Host().SetName("zarvo-render");
        if (!plugin->Initialize(error))
            return false;
        if (plugin->InputChannels() != 1 || plugin->OutputChannels() != 1)
        {
            error = plugin->ClassName() + " is not a mono effect (" +
                    std::to_string(plugin->InputChannels()) + " in, " +
                    std::to_string(plugin->OutputChannels()) + " out)";
            return false;
        }
        instances.push_back(std::move(plugin));
    }
    return true;
}

// One block through `plugin` in the render's sample type; false, with the error, when the
// plug-in reports a failure.
template <class Sample>
bool ProcessBlock(vst3host::Vst3Plugin& plugin, const Sample* input, Sample* result, int32 length,
                  std::string& error)
{
    // The address of each pointer serves as a channel array of length one, which fits because
    // MakeInstances admits only mono effects.
    tresult answer = kResultOk;
    if constexpr (sizeof(Sample) == sizeof(float))
        answer = plugin.Process32(&input, &result, length);
    else
        answer = plugin.Process64(&input, &result, length);
    if (answer == kResultOk)
        return true;
    error = "process of " + plugin.ClassName() + " failed";
    return false;
}

// Renders kProbeSeconds of a constant -100 dBFS through `probe` (set up like the render's
// instances) and reads off the plug-in's steady gain on quiet material and the frames its gain
// takes after the reset to come within kFadeInToleranceDb of it. Without a usable steady gain
// (a plug-in that mutes quiet input) the gain is 1 and there is no fade-in.
template <class Sample>
bool ProbeFadeIn(vst3host::Vst3Plugin& probe, int sampleRate, int block, RenderReport& report,
                 std::string& error)
{
    const auto frames = static_cast<std::int64_t>(kProbeSeconds * sampleRate);
    const std::vector<Sample> in(static_cast<std::size_t>(block), static_cast<Sample>(kProbeLevel));
    std::vector<double> gains;
    gains.reserve(static_cast<std::size_t>(frames));
    std::vector<Sample> out(static_cast<std::size_t>(block));
    for (std::int64_t first = 0; first < frames; first += block)
    {
        const auto length = static_cast<int32>(std::min<std::int64_t>(block, frames - first));
        if (!ProcessBlock(probe, in.data(), out.data(), length, error))
            return false;
        // Dividing by the stored sample instead of kProbeLevel cancels the rounding of 1e-5 to
        // float, so a plug-in that passes audio unchanged measures exactly 1.
        for (int32 i = 0; i < length; ++i)
            gains.push_back(std::fabs(static_cast<double>(out[static_cast<std::size_t>(i)])) /
                            static_cast<double>(in[0]));
    }
    // The last frame stands for the settled gain, so a gain still moving after two seconds is
    // taken where it is then.
    const double steady = gains.empty() ? 0.0 : gains.back();
    report.steadyGain = 1.0;
    report.fadeInFrames = 0;
    // Written as a negation so that NaN also leaves here, with the defaults above in place.
    if (!(steady > 0.0) || !std::isfinite(steady))
        return true;
    report.steadyGain = steady;
    const double tolerance = std::pow(10.0, kFadeInToleranceDb / 20.0);
    // Searching from the end finds the last frame outside the tolerance, so a gain that merely
    // passes through the steady value early is not mistaken for settled. With a steady gain of 0.5
    // the band is about 0.49942 to 0.50058; if frame 479 is the last one outside it, the fade-in
    // is 480 frames. When no frame is outside, it stays 0.
    for (std::size_t i = gains.size(); i-- > 0;)
    {
        if (!(gains[i] >= steady / tolerance && gains[i] <= steady * tolerance))
        {
            report.fadeInFrames = static_cast<std::int64_t>(i) + 1;
            break;
        }
    }
    return true;
}

// The instances one pass through the source runs: one per channel, and with the ceiling on one
// more per channel with it off (the chain alone, for the ceiling's own reduction).
struct Pass
{
    Instances main;
    Instances chain;
    int latency = 0;
};

// Where a pass's aligned frames go; every member may be null.
struct PassSinks
{
    SNDFILE* file = nullptr;
    LevelAnalysis* analysis = nullptr;
    ebur128_state* loudness = nullptr; // the output's loudness alone (trial renders)
    const char* label = "rendering";   // of the progress bar; null: no bar
    std::string fileName;              // for errors
};

// The settings go to the controller first, then the plug-in is set up (again, when a setting
// changed its latency, as a host does on restartComponent): so the first block already runs
// every stage at its final setting, without the fades a change while playing would get.
bool SetUp(vst3host::Vst3Plugin& plugin, int sampleRate, int block, bool wide,
           const std::vector<ParamChange>& changes, std::string& error)
{
    const Vst::SymbolicSampleSizes size = wide ? Vst::kSample64 : Vst::kSample32;
    if (!plugin.Setup(sampleRate, block, size, error, Vst::kOffline))
        return false;
    plugin.Handler().Clear();
    for (const ParamChange& change : changes)
        plugin.SetParam(change.id, change.normalized);
    const std::vector<int32> restarts = plugin.Handler().Restarts();
    const bool moved = std::any_of(restarts.begin(), restarts.end(),
                                   [](int32 flags) { return (flags & Vst::kLatencyChanged) != 0; });
    return !moved || plugin.Setup(sampleRate, block, size, error, Vst::kOffline);
}

// Makes and sets up a pass's instances.
bool MakePass(vst3host::Vst3Module& module, int channels, int sampleRate, int block, bool wide,
              const std::vector<ParamChange>& changes, const Vst::ParameterInfo* ceilingMode,
              bool withChain, Pass& pass, std::string& error)
{
    if (!MakeInstances(module, channels, pass.main, error))
        return false;
    for (const std::unique_ptr<vst3host::Vst3Plugin>& plugin : pass.main)
    {
        if (!SetUp(*plugin, sampleRate, block, wide, changes, error))
            return false;
    }
    pass.latency = static_cast<int>(pass.main[0]->Processor()->getLatencySamples());
    if (!withChain || ceilingMode == nullptr ||
        !(pass.main[0]->GetParamNormalized(ceilingMode->id) > 0.0))
        return true;
    std::vector<ParamChange> chainChanges = changes;
    chainChanges.push_back({ceilingMode->id, 0.0});
    if (!MakeInstances(module, channels, pass.chain, error))
        return false;
    for (const std::unique_ptr<vst3host::Vst3Plugin>& plugin : pass.chain)
    {
        if (!SetUp(*plugin, sampleRate, block, wide, chainChanges, error))
            return false;
    }
    return true;
}

// Reads and processes the whole source, one instance per channel, and hands the output on
// aligned with the input: the plug-in's first `latency` frames are dropped and `latency` frames
// of silence follow the input, so the output has the input's length.
template <class Sample>
bool RenderFrames(AudioSource& source, Pass& pass, int block, const PassSinks& sinks,
                  bool progressBar, std::int64_t& frames, std::string& error)
{
    const int channels = source.Channels();
    const auto latency = static_cast<std::size_t>(pass.latency);
    const std::int64_t chunk = std::max<std::int64_t>(block, kChunkFrames / block * block);
    const auto chunkSize = static_cast<std::size_t>(chunk);
    const auto width = static_cast<std::size_t>(channels);
    // Per channel: the input and the chain's output each keep the last `latency` frames in
    // front of the chunk, so that frame k of the plug-in's output pairs with frame k of them.
    std::vector<Sample> interleavedIn(chunkSize * width);
    std::vector<Sample> interleavedOut(channels > 1 ? chunkSize * width : 0);
    std::vector<std::vector<Sample>> in(width, std::vector<Sample>(latency + chunkSize));
    std::vector<std::vector<Sample>> chain(pass.chain.empty() ? 0 : width,
                                           std::vector<Sample>(latency + chunkSize));
    std::vector<std::vector<Sample>> out(width, std::vector<Sample>(chunkSize));
    std::unique_ptr<ProgressBar> progress;
    if (progressBar && sinks.label != nullptr && isatty(STDERR_FILENO))
        progress = std::make_unique<ProgressBar>(source.Frames(), sinks.label);

    std::int64_t processed = 0; // frames through the plug-in, the silence after the input included
    std::int64_t silence = pass.latency;
    bool ended = false;
    for (;;)
    {
        std::int64_t got = ended ? 0 : source.Read(interleavedIn.data(), chunk);
        if (got < 0)
        {
            error = "cannot read the input: " + source.Error();
            return false;
        }
        if (got == 0)
        {
            ended = true;
            got = std::min(silence, chunk);
            silence -= got;
            std::fill(interleavedIn.begin(), interleavedIn.end(), Sample(0));
        }
        if (got == 0)
            break;
        const auto count = static_cast<std::size_t>(got);
        for (std::size_t c = 0; c < width; ++c)
        {
            Sample* channel = in[c].data() + latency;
            for (std::size_t i = 0; i < count; ++i)
                channel[i] = interleavedIn[i * width + c];
        }
        // The frames before the input's first are the plug-in's own delay: dropped.
        const std::int64_t skip = std::clamp<std::int64_t>(pass.latency - processed, 0, got);
        const std::int64_t aligned = got - skip;
        const std::int64_t first = processed + skip - pass.latency;
        for (std::size_t c = 0; c < width; ++c)
        {
            for (std::int64_t at = 0; at < got; at += block)
            {
                const auto length = static_cast<int32>(std::min<std::int64_t>(block, got - at));
                const Sample* from = in[c].data() + latency + at;
                if (!ProcessBlock(*pass.main[c], from, out[c].data() + at, length, error))
                    return false;
                if (!chain.empty() && !ProcessBlock(*pass.chain[c], from,
                                                    chain[c].data() + latency + at, length, error))
                    return false;
            }
            if (sinks.analysis != nullptr)
                sinks.analysis->AddChannel(static_cast<int>(c), in[c].data() + skip,
                                           chain.empty() ? nullptr : chain[c].data() + skip,
                                           out[c].data() + skip, aligned, first);
        }
        const auto from = static_cast<std::size_t>(skip);
        for (std::size_t c = 0; c < width && channels > 1; ++c)
        {
            const Sample* channel = out[c].data() + from;
            for (std::size_t i = 0; i < static_cast<std::size_t>(aligned); ++i)
                interleavedOut[i * width + c] = channel[i];
        }
        const Sample* written = channels > 1 ? interleavedOut.data() : out[0].data() + from;
        if (sinks.analysis != nullptr)
        {
            // The aligned input, interleaved (in place: the chunk's own frames are read already).
            for (std::size_t c = 0; c < width; ++c)
            {
                const Sample* channel = in[c].data() + from;
                for (std::size_t i = 0; i < static_cast<std::size_t>(aligned); ++i)
                    interleavedIn[i * width + c] = channel[i];
            }
            sinks.analysis->AddLoudness(interleavedIn.data(), written, aligned);
            sinks.analysis->EndChunk(first, aligned);
        }
        if (sinks.loudness != nullptr)
        {
            if constexpr (sizeof(Sample) == sizeof(float))
                ebur128_add_frames_float(sinks.loudness, written,
                                         static_cast<std::size_t>(aligned));
            else
                ebur128_add_frames_double(sinks.loudness, written,
                                          static_cast<std::size_t>(aligned));
        }
        if (sinks.file != nullptr)
        {
            sf_count_t put = 0;
            if constexpr (sizeof(Sample) == sizeof(float))
                put = sf_writef_float(sinks.file, written, aligned);
            else
                put = sf_writef_double(sinks.file, written, aligned);
            if (put != aligned)
            {
                error = "cannot write " + sinks.fileName + ": " + sf_strerror(sinks.file);
                return false;
            }
        }
        // Keep the last `latency` frames in front of the next chunk.
        for (std::size_t c = 0; c < width && latency > 0; ++c)
        {
            std::copy(in[c].begin() + got, in[c].begin() + got + pass.latency, in[c].begin());
            if (!chain.empty())
                std::copy(chain[c].begin() + got, chain[c].begin() + got + pass.latency,
                          chain[c].begin());
        }
        processed += got;
        frames = std::max<std::int64_t>(0, processed - pass.latency);
        if (progress)
            progress->Show(frames);
    }
    return true;
}

bool OpenSource(const RenderSettings& settings, std::unique_ptr<AudioSource>& source,
                std::string& error)
{
    if (settings.demo)
    {
        source = std::make_unique<DemoSource>();
        return true;
    }
    auto file = std::make_unique<FileSource>();
    if (!file->Open(settings.input, error))
        return false;
    source = std::move(file);
    return true;
}

// 64-bit processing for 64-bit files (or a plug-in without 32-bit support), else 32-bit.
bool Wide(const AudioSource& source, vst3host::Vst3Plugin& plugin)
{
    return (source.Format() & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE
               ? plugin.Processor()->canProcessSampleSize(Vst::kSample64) == kResultOk
               : plugin.Processor()->canProcessSampleSize(Vst::kSample32) != kResultOk;
}

// The source's integrated output loudness through `changes`, with nothing written or analysed
// but that (a trial of the loudness search). -infinity when it cannot be measured.
bool TrialLoudness(const RenderSettings& settings, vst3host::Vst3Module& module,
                   const std::vector<ParamChange>& changes, double& lufs, std::string& error)
{
    std::unique_ptr<AudioSource> source;
    if (!OpenSource(settings, source, error))
        return false;
    Instances probe;
    if (!MakeInstances(module, 1, probe, error))
        return false;
    const bool wide = Wide(*source, *probe[0]);
    probe.clear();
    Pass pass;
    if (!MakePass(module, source->Channels(), source->SampleRate(), settings.block, wide, changes,
                  nullptr, false, pass, error))
        return false;
    ebur128_state* state =
        ebur128_init(static_cast<unsigned>(source->Channels()),
                     static_cast<unsigned long>(source->SampleRate()), EBUR128_MODE_I);
    if (state == nullptr)
    {
        error = "cannot measure loudness at " + std::to_string(source->SampleRate()) + " Hz";
        return false;
    }
    PassSinks sinks;
    sinks.loudness = state;
    sinks.label = "trial render";
    std::int64_t frames = 0;
    const bool rendered = wide ? RenderFrames<double>(*source, pass, settings.block, sinks,
                                                      settings.progress, frames, error)
                               : RenderFrames<float>(*source, pass, settings.block, sinks,
                                                     settings.progress, frames, error);
    lufs = -std::numeric_limits<double>::infinity();
    double measured = 0.0;
    if (rendered && ebur128_loudness_global(state, &measured) == EBUR128_SUCCESS &&
        std::isfinite(measured))
        lufs = measured;
    ebur128_destroy(&state);
    return rendered;
}

std::string Figure(double value, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%.*f", decimals, value);
    return text;
}

// Finds the Makeup Gain (dB, 0 to kMaxMakeupDb) whose render through `userChanges` with the
// ceiling at "True peak" reaches the target loudness, by trial renders: the loudness rises with
// the gain, one for one while the ceiling has little to do and more slowly when it works, so a
// secant on the gain in dB (the first step assumes one for one), bracketed and guarded by
// bisection once the target lies between two trials, needs a few trials.
bool FindMakeupGain(const RenderSettings& settings, vst3host::Vst3Module& module,
                    vst3host::Vst3Plugin& plugin, MasteringResult& result,
                    std::vector<ParamChange>& changes, std::string& error)
{
    constexpr double kMaxMakeupDb = 40.0;
    constexpr double kAim = 0.05;  // LU: the search stops this close to the target
    constexpr double kReach = 0.1; // LU: what counts as reached
    constexpr int kMostTrials = 16;
    const double target = settings.loudness;
    const auto changesFor = [&](double gain, std::vector<ParamChange>& into)
    {
        std::vector<std::string> sets = settings.sets;
        sets.push_back("Ceiling Mode=True peak");
        sets.push_back("Ceiling=" + Figure(settings.ceilingDb, 6));
        sets.push_back("Makeup Gain=" + Figure(gain, 9));
        return ResolvePluginSettings(plugin, settings.hasPreset ? &settings.preset : nullptr, sets,
                                     into, error);
    };
    struct Trial
    {
        double gain;
        double miss; // LU above the target
    };
    const auto trial = [&](double gain, Trial& into)
    {
        std::vector<ParamChange> trialChanges;
        double lufs = 0.0;
        if (!changesFor(gain, trialChanges) ||
            !TrialLoudness(settings, module, trialChanges, lufs, error))
            return false;
        ++result.trials;
        into = {gain, lufs - target};
        return true;
    };
    const std::string wanted = "--loudness " + Figure(target, 1) + " LUFS";
    Trial at{0.0, 0.0};
    if (!trial(0.0, at))
        return false;
    if (!std::isfinite(at.miss))
    {
        error = wanted + ": the output's loudness cannot be measured (too short or too quiet)";
        return false;
    }
    if (at.miss > kReach)
    {
        error = wanted + " cannot be reached: already " + Figure(target + at.miss, 1) +
                " LUFS at 0 dB Makeup Gain";
        return false;
    }
    Trial best = at;
    Trial low = at;   // the loudest trial below the target
    Trial high{0, 0}; // the quietest above it, once there is one
    bool bracketed = false;
    int sameSide = 0; // trials in a row that moved `low` (or `high`), for the Illinois step
    Trial previous = at;
    double gain = std::min(kMaxMakeupDb, -at.miss);
    while (std::fabs(best.miss) > kAim && result.trials < kMostTrials)
    {
        if (!trial(gain, at))
            return false;
        if (std::fabs(at.miss) < std::fabs(best.miss))
            best = at;
        if (std::fabs(at.miss) <= kAim)
            break;
        if (at.miss < 0.0)
        {
            if (at.gain >= kMaxMakeupDb)
            {
                error = wanted + " cannot be reached: " + Figure(target + at.miss, 1) +
                        " LUFS at the Makeup Gain's maximum of 40 dB";
                return false;
            }
            low = at;
            sameSide = sameSide > 0 ? sameSide + 1 : 1;
        }
        else
        {
            high = at;
            bracketed = true;
            sameSide = sameSide < 0 ? sameSide - 1 : -1;
        }
        double next = 0.0;
        if (!bracketed)
        {
            // Extrapolate through the last two trials; a flat one jumps to the end.
            const double slope = (at.miss - previous.miss) / (at.gain - previous.gain);
            next = slope > 0.05 ? at.gain - at.miss / slope : kMaxMakeupDb;
            next = std::min(kMaxMakeupDb, std::max(next, at.gain + 0.01));
        }
        else
        {
            // Regula falsi, the end that stays halved (Illinois) so that it cannot stall.
            double lowMiss = low.miss;
            double highMiss = high.miss;
            if (sameSide >= 2)
                highMiss *= 0.5;
            if (sameSide <= -2)
                lowMiss *= 0.5;
            next = low.gain - lowMiss * (high.gain - low.gain) / (highMiss - lowMiss);
            const double span = high.gain - low.gain;
            if (!(next > low.gain + 0.01 * span && next < high.gain - 0.01 * span))
                next = 0.5 * (low.gain + high.gain);
        }
        previous = at;
        gain = next;
    }
    if (std::fabs(best.miss) > kReach)
    {
        error = wanted + " not reached in " + std::to_string(result.trials) + " trial renders (" +
                Figure(target + best.miss, 2) + " LUFS at " + Figure(best.gain, 2) + " dB)";
        return false;
    }
    result.makeupDb = best.gain;
    result.ceilingDb = settings.ceilingDb;
    return changesFor(best.gain, changes);
}
} // namespace

bool Render(const RenderSettings& settings, RenderReport& report, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<AudioSource> source;
    if (!OpenSource(settings, source, error))
        return false;
    report = RenderReport{};
    report.channels = source->Channels();
    report.sampleRate = source->SampleRate();
    report.frames = source->Frames();

    const std::shared_ptr<vst3host::Vst3Module> module =
        vst3host::Vst3Module::Load(settings.modulePath, error);
    if (!module)
        return false;
    // One instance that the settings are checked against and that probes the fade-in.
    Instances instances;
    if (!MakeInstances(*module, 1, instances, error))
        return false;
    vst3host::Vst3Plugin& probe = *instances[0];
    std::vector<ParamChange> changes;
    if (settings.master)
    {
        // The search owns these three.
        for (const std::string& request : settings.sets)
        {
            const Vst::ParameterInfo* asked =
                probe.FindParameter(request.substr(0, request.find('=')));
            const std::string title = asked ? vst3host::Utf16ToUtf8(asked->title) : "";
            if (title == "Makeup Gain" || title == "Ceiling Mode" || title == "Ceiling")
            {
                error = "--loudness sets " + title + " itself (the ceiling with --ceiling)";
                return false;
            }
        }
        if (!FindMakeupGain(settings, *module, probe, report.mastering, changes, error))
            return false;
        report.mastered = true;
    }
    else if (!ResolvePluginSettings(probe, settings.hasPreset ? &settings.preset : nullptr,
                                    settings.sets, changes, error))
        return false;

    const bool wide = Wide(*source, probe);
    const Vst::ParameterInfo* ceilingMode = probe.FindParameter("Ceiling Mode");
    Pass pass;
    if (!MakePass(*module, source->Channels(), source->SampleRate(), settings.block, wide, changes,
                  ceilingMode, true, pass, error))
        return false;
    report.latency = pass.latency;
    report.ceiling = !pass.chain.empty();
    if (!SetUp(probe, source->SampleRate(), settings.block, wide, changes, error))
        return false;
    if (!(wide ? ProbeFadeIn<double>(probe, source->SampleRate(), settings.block, report, error)
               : ProbeFadeIn<float>(probe, source->SampleRate(), settings.block, report, error)))
        return false;
    // The probe's output is delayed too; its first `latency` frames are no fade-in.
    report.fadeInFrames = std::max<std::int64_t>(0, report.fadeInFrames - pass.latency);

    const int format =
        OutputFormat(settings.output, source->Format(), source->Channels(), source->SampleRate());
    if (format == 0)
    {
        error = "cannot write " + settings.output + ": no sample format fits that file type";
        return false;
    }
    TemporaryOutput temporary;
    if (!temporary.Create(settings.output, error))
        return false;
    // The picture's file is made before the render, so a path that takes no file fails first.
    TemporaryOutput plotFile;
    if (!settings.plotPath.empty() && !plotFile.Create(settings.plotPath, error))
        return false;
    LevelAnalysis analysis(source->Channels(), source->SampleRate(), source->Frames(),
                           report.fadeInFrames, report.steadyGain,
                           settings.plotPath.empty() ? 0 : PlotRequest::kColumns);
    if (!analysis.Ready())
    {
        error = "cannot measure loudness at " + std::to_string(source->SampleRate()) + " Hz";
        return false;
    }
    SF_INFO info = {};
    info.channels = source->Channels();
    info.samplerate = source->SampleRate();
    info.format = format;
    SNDFILE* sink = sf_open_fd(temporary.Descriptor(), SFM_WRITE, &info, SF_TRUE);
    if (sink == nullptr)
    {
        error = "cannot write " + settings.output + ": " + sf_strerror(nullptr);
        return false;
    }
    sf_command(sink, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // No PEAK chunk: it would cost another pass over every sample, and the report has the peaks.
    sf_command(sink, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    PassSinks sinks;
    sinks.file = sink;
    sinks.fileName = settings.output;
    sinks.analysis = &analysis;
    const bool rendered = wide ? RenderFrames<double>(*source, pass, settings.block, sinks,
                                                      settings.progress, report.frames, error)
                               : RenderFrames<float>(*source, pass, settings.block, sinks,
                                                     settings.progress, report.frames, error);
    const int closed = sf_close(sink);
    if (!rendered)
        return false;
    if (closed != 0)
    {
        error = "cannot write " + settings.output + ": " + sf_error_number(closed);
        return false;
    }
    report.input = analysis.Input();
    report.output = analysis.Output();
    report.reduction = analysis.Reduction();
    report.ceilingReduction = analysis.CeilingReduction();
    if (!settings.plotPath.empty())
    {
        PlotRequest plot;
        plot.columns = analysis.Columns();
        plot.framesPerColumn = analysis.FramesPerColumn();
        plot.frames = report.frames;
        plot.sampleRate = report.sampleRate;
        plot.fadeInFrames = report.fadeInFrames;
        plot.title = (settings.demo ? std::string("demo signal") : settings.input) + " through " +
                     pass.main[0]->ClassName();
        if (!WritePlot(plot, plotFile.Descriptor(), error))
            return false;
    }
    if (!temporary.Commit(error))
        return false;
    if (!settings.plotPath.empty() && !plotFile.Commit(error))
        return false;
    pass = Pass{};
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

// Needs no Setup, and unlike MakeInstances it does not check the channel counts, so an effect that
// Render would refuse as not mono can still be listed. `text` is written only on success.
bool DescribeModule(const std::string& modulePath, std::string& text, std::string& error)
{
    const std::shared_ptr<vst3host::Vst3Module> module =
        vst3host::Vst3Module::Load(modulePath, error);
    if (!module)
        return false;
    std::unique_ptr<vst3host::Vst3Plugin> plugin = module->CreateEffect(error);
    if (!plugin)
        return false;
    plugin->Host().SetName("zarvo-render");
    if (!plugin->Initialize(error))
        return false;
    text = DescribePlugin(*plugin);
    return true;
}
