#include "Renderer.h"

#include "AudioSource.h"
#include "PluginSettings.h"
#include "TemporaryOutput.h"
#include "vst3host/Vst3Module.h"
#include "vst3host/Vst3Plugin.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sndfile.h>
#include <type_traits>
#include <unistd.h>

using namespace Steinberg;

namespace
{
constexpr std::int64_t kChunkFrames = 65536; // frames read and written per file call, about
constexpr double kProgressAfterSeconds = 5.0;

using Instances = std::vector<std::unique_ptr<vst3host::Vst3Plugin>>;

// Peaks and the smallest |out| / |in| ratio of one channel, with the frame where that ratio
// was first seen. Magnitudes are compared through their bit patterns as signed integers (for
// values without sign bit the order is the same), so the loop vectorises without fast-math.
struct LevelMeter
{
    double peakIn = 0.0;
    double peakOut = 0.0;
    double smallestRatio = std::numeric_limits<double>::infinity();
    std::int64_t smallestAt = -1;

    // `first` is the frame number of in[0].
    template <class Sample>
    void Measure(const Sample* in, const Sample* out, std::int64_t count, std::int64_t first)
    {
        using Bits = std::conditional_t<sizeof(Sample) == 4, std::int32_t, std::int64_t>;
        const Bits magnitude = std::numeric_limits<Bits>::max(); // all bits but the sign
        const Bits floor = BitsOf<Bits>(static_cast<Sample>(RenderReport::kReductionFloor));
        const Bits infinity = BitsOf<Bits>(std::numeric_limits<Sample>::infinity());
        Bits highIn = 0;
        Bits highOut = 0;
        Bits smallest = infinity;
        for (std::int64_t i = 0; i < count; ++i)
        {
            // Masks instead of a conditional and one division in every lane, so nothing branches
            // (the compiler would branch around a division): below the floor the ratio is
            // infinity / floor.
            const Bits a = BitsOf<Bits>(in[i]) & magnitude;
            const Bits b = BitsOf<Bits>(out[i]) & magnitude;
            const Bits keep = -static_cast<Bits>(a >= floor);
            const Sample ratio = ValueOf<Sample>((b & keep) | (infinity & ~keep)) /
                                 ValueOf<Sample>(std::max(a, floor));
            highIn = std::max(highIn, a);
            highOut = std::max(highOut, b);
            smallest = std::min(smallest, BitsOf<Bits>(ratio));
        }
        peakIn = std::max(peakIn, static_cast<double>(ValueOf<Sample>(highIn)));
        peakOut = std::max(peakOut, static_cast<double>(ValueOf<Sample>(highOut)));
        const auto ratio = static_cast<double>(ValueOf<Sample>(smallest));
        if (ratio < smallestRatio)
        {
            smallestRatio = ratio;
            const Sample low = ValueOf<Sample>(floor);
            for (std::int64_t i = 0; i < count; ++i)
            {
                const Sample a = std::fabs(in[i]);
                if (a >= low && std::fabs(out[i]) / a == ValueOf<Sample>(smallest))
                {
                    smallestAt = first + i;
                    break;
                }
            }
        }
    }

    template <class Bits, class Sample> static Bits BitsOf(Sample value)
    {
        Bits bits;
        std::memcpy(&bits, &value, sizeof(bits));
        return bits;
    }
    template <class Sample, class Bits> static Sample ValueOf(Bits bits)
    {
        Sample value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
};

// A progress bar on stderr, redrawn when the percentage changes.
class ProgressBar
{
public:
    explicit ProgressBar(std::int64_t frames) : total(std::max<std::int64_t>(frames, 1)) {}
    ~ProgressBar()
    {
        if (shown >= 0)
            std::fprintf(stderr, "\r%60s\r", "");
    }
    void Show(std::int64_t done)
    {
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

// Reads, processes and writes the whole source; one instance per channel.
template <class Sample>
bool RenderFrames(AudioSource& source, SNDFILE* sink, Instances& instances,
                  const RenderSettings& settings, RenderReport& report, std::string& error)
{
    const int block = settings.block;
    const int channels = source.Channels();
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
    std::vector<LevelMeter> meters(static_cast<std::size_t>(channels));
    std::unique_ptr<ProgressBar> progress;
    if (settings.progress && report.frames > kProgressAfterSeconds * source.SampleRate() &&
        isatty(STDERR_FILENO))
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
        for (int c = 0; c < channels && channels > 1; ++c)
        {
            Sample* channel = in[static_cast<std::size_t>(c)].data();
            for (std::int64_t i = 0; i < got; ++i)
                channel[i] = interleavedIn[static_cast<std::size_t>(i * channels + c)];
        }
        for (int c = 0; c < channels; ++c)
        {
            const auto index = static_cast<std::size_t>(c);
            for (std::int64_t first = 0; first < got; first += block)
            {
                const auto length = static_cast<int32>(std::min<std::int64_t>(block, got - first));
                const Sample* input = in[index].data() + first;
                Sample* result = out[index].data() + first;
                tresult answer = kResultOk;
                if constexpr (sizeof(Sample) == sizeof(float))
                    answer = instances[index]->Process32(&input, &result, length);
                else
                    answer = instances[index]->Process64(&input, &result, length);
                if (answer != kResultOk)
                {
                    error = "process of " + instances[index]->ClassName() + " failed";
                    return false;
                }
            }
            meters[index].Measure(in[index].data(), out[index].data(), got, done);
        }
        for (int c = 0; c < channels && channels > 1; ++c)
        {
            const Sample* channel = out[static_cast<std::size_t>(c)].data();
            for (std::int64_t i = 0; i < got; ++i)
                interleavedOut[static_cast<std::size_t>(i * channels + c)] = channel[i];
        }
        const Sample* written = channels > 1 ? interleavedOut.data() : out[0].data();
        sf_count_t put = 0;
        if constexpr (sizeof(Sample) == sizeof(float))
            put = sf_writef_float(sink, written, got);
        else
            put = sf_writef_double(sink, written, got);
        if (put != got)
        {
            error = "cannot write " + settings.output + ": " + sf_strerror(sink);
            return false;
        }
        done += got;
        if (progress)
            progress->Show(done);
    }
    report.frames = done;
    LevelMeter overall;
    for (const LevelMeter& meter : meters)
    {
        overall.peakIn = std::max(overall.peakIn, meter.peakIn);
        overall.peakOut = std::max(overall.peakOut, meter.peakOut);
        if (meter.smallestRatio < overall.smallestRatio)
        {
            overall.smallestRatio = meter.smallestRatio;
            overall.smallestAt = meter.smallestAt;
        }
    }
    report.peakIn = overall.peakIn;
    report.peakOut = overall.peakOut;
    if (overall.smallestRatio < 1.0)
    {
        report.largestReductionDb = -20.0 * std::log10(overall.smallestRatio);
        report.largestReductionAt = overall.smallestAt;
    }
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
    report = RenderReport{};
    report.channels = source->Channels();
    report.sampleRate = source->SampleRate();
    report.frames = source->Frames();

    const std::shared_ptr<vst3host::Vst3Module> module =
        vst3host::Vst3Module::Load(settings.modulePath, error);
    if (!module)
        return false;
    Instances instances;
    if (!MakeInstances(*module, source->Channels(), instances, error))
        return false;
    std::vector<ParamChange> changes;
    if (!ResolvePluginSettings(*instances[0], settings.hasPreset ? &settings.preset : nullptr,
                               settings.sets, changes, error))
        return false;

    // 64-bit processing for 64-bit files (or a plug-in without 32-bit support), else 32-bit.
    vst3host::Vst3Plugin& first = *instances[0];
    const bool wide = (source->Format() & SF_FORMAT_SUBMASK) == SF_FORMAT_DOUBLE
                          ? first.Processor()->canProcessSampleSize(Vst::kSample64) == kResultOk
                          : first.Processor()->canProcessSampleSize(Vst::kSample32) != kResultOk;
    for (std::unique_ptr<vst3host::Vst3Plugin>& plugin : instances)
    {
        if (!plugin->Setup(source->SampleRate(), settings.block,
                           wide ? Vst::kSample64 : Vst::kSample32, error, Vst::kOffline))
            return false;
        for (const ParamChange& change : changes)
            plugin->SetParam(change.id, change.normalized);
    }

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
    const bool rendered =
        wide ? RenderFrames<double>(*source, sink, instances, settings, report, error)
             : RenderFrames<float>(*source, sink, instances, settings, report, error);
    const int closed = sf_close(sink);
    if (!rendered)
        return false;
    if (closed != 0)
    {
        error = "cannot write " + settings.output + ": " + sf_error_number(closed);
        return false;
    }
    if (!temporary.Commit(error))
        return false;
    instances.clear();
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return true;
}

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
