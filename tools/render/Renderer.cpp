/*
 * Renders an audio source offline through a VST 3 effect, with one mono instance per channel, and
 * measures the result. Render opens the source, loads the module, resolves the settings once and
 * sets up the instances and a spare probe. The probe finds the fade-in and the steady gain that
 * LevelAnalysis needs before the first sample. RenderFrames then moves the audio in chunks from
 * source to plug-in to analysis to sink. Output files are committed only after the audio and the
 * requested picture have been written, and the first failure ends the run.
 */
#include "Renderer.h"

#include "AudioSource.h"
#include "PluginSettings.h"
#include "RenderPlot.h"
#include "TemporaryOutput.h"
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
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
    // At least 1, because Show divides by it and a source may report no frames.
    explicit ProgressBar(std::int64_t frames)
        : total(std::max<std::int64_t>(frames, 1)), start(std::chrono::steady_clock::now())
    {
    }
    // The drawn line is at most 57 characters, so 60 blanks wipe it. In the destructor this also
    // happens when a render fails, and later output starts on a clean line.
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
        std::fprintf(stderr, "\rrendering [%s] %3d%%", bar, percent);
        std::fflush(stderr);
    }

private:
    std::int64_t total;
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

// The render's instances and the probe, for what they all get.
std::vector<vst3host::Vst3Plugin*> AllOf(const Instances& instances, vst3host::Vst3Plugin& probe)
{
    std::vector<vst3host::Vst3Plugin*> all;
    for (const std::unique_ptr<vst3host::Vst3Plugin>& plugin : instances)
        all.push_back(plugin.get());
    all.push_back(&probe);
    return all;
}

// Reads, processes and writes the whole source; one instance per channel.
template <class Sample>
bool RenderFrames(AudioSource& source, SNDFILE* sink, Instances& instances,
                  const RenderSettings& settings, LevelAnalysis& analysis, RenderReport& report,
                  std::string& error)
{
    const int block = settings.block;
    const int channels = source.Channels();
    // A whole number of blocks, so that a short block arises only where a read comes up short: a
    // block of 1000 gives chunks of 65000. For a block above 65536 the division yields 0 and the
    // chunk is one block. `block` must be positive.
    const std::int64_t chunk = std::max<std::int64_t>(block, kChunkFrames / block * block);
    const auto chunkSize = static_cast<std::size_t>(chunk);
    // Mono reads and writes go straight to the channel buffers; more channels are split and
    // joined through the interleaved buffers.
    std::vector<Sample> interleavedIn(channels > 1 ? chunkSize * static_cast<std::size_t>(channels)
                                                   : 0);
    std::vector<Sample> interleavedOut(interleavedIn.size());
    std::vector<std::vector<Sample>> in(static_cast<std::size_t>(channels),
                                        std::vector<Sample>(chunkSize));
    std::vector<std::vector<Sample>> out(in);
    std::unique_ptr<ProgressBar> progress;
    if (settings.progress && isatty(STDERR_FILENO))
        progress = std::make_unique<ProgressBar>(report.frames);

    std::int64_t done = 0;
    for (;;)
    {
        const std::int64_t got =
            source.Read(channels > 1 ? interleavedIn.data() : in[0].data(), chunk);
        if (got < 0)
        {
            error = "cannot read the input: " + source.Error();
            return false;
        }
        if (got == 0)
            break;
        // Frame i of channel c sits at i × channels + c, so in stereo frame 3 of channel 1 is item
        // 7.
        for (int c = 0; c < channels && channels > 1; ++c)
        {
            Sample* channel = in[static_cast<std::size_t>(c)].data();
            for (std::int64_t i = 0; i < got; ++i)
                channel[i] = interleavedIn[static_cast<std::size_t>(i * channels + c)];
        }
        for (int c = 0; c < channels; ++c)
        {
            const auto index = static_cast<std::size_t>(c);
            // A channel's blocks go through its own instance in time order, since a plug-in may
            // carry state from one block to the next. Channels share no instance, so the whole
            // chunk of one can be finished before the next begins.
            for (std::int64_t first = 0; first < got; first += block)
            {
                const auto length = static_cast<int32>(std::min<std::int64_t>(block, got - first));
                if (!ProcessBlock(*instances[index], in[index].data() + first,
                                  out[index].data() + first, length, error))
                    return false;
            }
            // `done` is the position of the chunk's first frame in the whole render, so it must
            // not grow until the chunk has been analysed and written.
            analysis.AddChannel(in[index].data(), out[index].data(), got, done);
        }
        for (int c = 0; c < channels && channels > 1; ++c)
        {
            const Sample* channel = out[static_cast<std::size_t>(c)].data();
            for (std::int64_t i = 0; i < got; ++i)
                interleavedOut[static_cast<std::size_t>(i * channels + c)] = channel[i];
        }
        const Sample* written = channels > 1 ? interleavedOut.data() : out[0].data();
        analysis.AddLoudness(channels > 1 ? interleavedIn.data() : in[0].data(), written, got);
        analysis.EndChunk(done, got);
        sf_count_t put = 0;
        if constexpr (sizeof(Sample) == sizeof(float))
            put = sf_writef_float(sink, written, got);
        else
            put = sf_writef_double(sink, written, got);
        // The writef calls count frames, not samples, so the result compares directly with `got`.
        // Fewer means a failed write, such as on a full disk.
        if (put != got)
        {
            error = "cannot write " + settings.output + ": " + sf_strerror(sink);
            return false;
        }
        done += got;
        if (progress)
            progress->Show(done);
    }
    // Replaces the length the source announced with the frames actually rendered, which the plot's
    // time axis then uses.
    report.frames = done;
    return true;
}
} // namespace

bool Render(const RenderSettings& settings, RenderReport& report, std::string& error)
{
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<AudioSource> source;
    if (settings.demo)
    {
        source = std::make_unique<DemoSource>();
    }
    else
    {
        auto file = std::make_unique<FileSource>();
        if (!file->Open(settings.input, error))
            return false;
        source = std::move(file);
    }
    // Reset only once the source is open, so a failed open leaves the caller's report as it was.
    report = RenderReport{};
    report.channels = source->Channels();
    report.sampleRate = source->SampleRate();
    report.frames = source->Frames();

    // Declared before the instances and the probe so that this reference is released after they
    // are destroyed: their code lives in the module.
    const std::shared_ptr<vst3host::Vst3Module> module =
        vst3host::Vst3Module::Load(settings.modulePath, error);
    if (!module)
        return false;
    // One instance per channel, and one more for the fade-in probe.
    Instances instances;
    if (!MakeInstances(*module, source->Channels() + 1, instances, error))
        return false;
    // The probe is kept apart so that the instances that render have not been fed the test signal
    // and still start from their own reset state.
    std::unique_ptr<vst3host::Vst3Plugin> probe = std::move(instances.back());
    instances.pop_back();
    std::vector<ParamChange> changes;
    // Resolving against one instance is enough: they come from the same module and receive the
    // same ids and normalised values below.
    if (!ResolvePluginSettings(*instances[0], settings.hasPreset ? &settings.preset : nullptr,
                               settings.sets, changes, error))
        return false;

    // 64-bit processing for 64-bit files (or a plug-in without 32-bit support), else 32-bit.
    vst3host::Vst3Plugin& first = *instances[0];
    // The same choice has to reach Setup, ProbeFadeIn and RenderFrames, because the buffers must
    // hold the sample type the plug-in was set up for. A 64-bit file still falls back to 32-bit
    // when the plug-in refuses 64.
    const bool wide = (source->Format() & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE
                          ? first.Processor()->canProcessSampleSize(Vst::kSample64) == kResultOk
                          : first.Processor()->canProcessSampleSize(Vst::kSample32) != kResultOk;
    for (vst3host::Vst3Plugin* plugin : AllOf(instances, *probe))
    {
        if (!plugin->Setup(source->SampleRate(), settings.block,
                           wide ? Vst::kSample64 : Vst::kSample32, error, Vst::kOffline))
            return false;
        for (const ParamChange& change : changes)
            plugin->SetParam(change.id, change.normalized);
    }
    // Has to run before LevelAnalysis is built, which takes the fade-in length and the steady gain
    // from the report.
    if (!(wide ? ProbeFadeIn<double>(*probe, source->SampleRate(), settings.block, report, error)
               : ProbeFadeIn<float>(*probe, source->SampleRate(), settings.block, report, error)))
        return false;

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
    // SF_TRUE makes sf_close close the descriptor as well, so the audio has to be complete by
    // then.
    SNDFILE* sink = sf_open_fd(temporary.Descriptor(), SFM_WRITE, &info, SF_TRUE);
    if (sink == nullptr)
    {
        error = "cannot write " + settings.output + ": " + sf_strerror(nullptr);
        return false;
    }
    // Samples beyond full scale are clipped when converted to an integer subtype, where they could
    // otherwise wrap around.
    sf_command(sink, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    // No PEAK chunk: it would cost another pass over every sample, and the report has the peaks.
    sf_command(sink, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
    const bool rendered =
        wide ? RenderFrames<double>(*source, sink, instances, settings, analysis, report, error)
             : RenderFrames<float>(*source, sink, instances, settings, analysis, report, error);
    // Closed before `rendered` is looked at, so the handle is released on both paths. Closing
    // finishes the file and can itself fail; the handle is gone by then, hence sf_error_number
    // instead of sf_strerror.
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
    // The picture is drawn before either commit, so a failed plot leaves both outputs uncommitted.
    if (!settings.plotPath.empty())
    {
        PlotRequest plot;
        plot.columns = analysis.Columns();
        plot.framesPerColumn = analysis.FramesPerColumn();
        plot.frames = report.frames;
        plot.sampleRate = report.sampleRate;
        plot.fadeInFrames = report.fadeInFrames;
        plot.title = (settings.demo ? std::string("demo signal") : settings.input) + " through " +
                     instances[0]->ClassName();
        if (!WritePlot(plot, plotFile.Descriptor(), error))
            return false;
    }
    // The audio goes first: if the plot's commit then fails, the rendered file has already been
    // committed although Render returns false.
    if (!temporary.Commit(error))
        return false;
    if (!settings.plotPath.empty() && !plotFile.Commit(error))
        return false;
    instances.clear();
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
