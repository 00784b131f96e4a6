/*
 * Supplies audio as interleaved frames, decoded from a sound file through libsndfile or computed
 * as a test sine. The format fields in the base class are filled before reading: by the
 * constructor for the demo, by Open for a file, so Open must succeed first. The float and double
 * reads share one template per source, and successive calls continue where the last one stopped.
 */
#include "AudioSource.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int kDemoRate = 48000;
constexpr double kDemoSeconds = 4.0;
constexpr double kDemoFrequency = 440.0;
constexpr double kDemoQuiet = 0.1; // -20 dBFS
constexpr double kDemoLoud = 1.0;  // 0 dBFS
constexpr double kBurstStart = 1.5;
constexpr double kBurstEnd = 2.5;
} // namespace

FileSource::~FileSource()
{
    if (file != nullptr)
        sf_close(file);
}

bool FileSource::Open(const std::string& path, std::string& message)
{
    SF_INFO info = {};
    file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr)
    {
        // With no handle to ask, a null argument makes libsndfile describe the failed open.
        message = "cannot read " + path + ": " + sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0)
    {
        message = "cannot read " + path + ": no audio channels";
        return false;
    }
    channels = info.channels;
    sampleRate = info.samplerate;
    // The largest count stands for an unknown length, which callers see as -1.
    frames = info.frames == SF_COUNT_MAX ? -1 : info.frames;
    format = info.format;
    return true;
}

std::int64_t FileSource::Read(float* interleaved, std::int64_t count)
{
    return ReadFrames(interleaved, count);
}

std::int64_t FileSource::Read(double* interleaved, std::int64_t count)
{
    return ReadFrames(interleaved, count);
}

template <class Sample> std::int64_t FileSource::ReadFrames(Sample* interleaved, std::int64_t count)
{
    sf_count_t got = 0;
    if constexpr (sizeof(Sample) == sizeof(float))
        got = sf_readf_float(file, interleaved, count);
    else
        got = sf_readf_double(file, interleaved, count);
    // A short read is the end of the file unless libsndfile says otherwise.
    if (got < count && sf_error(file) != SF_ERR_NO_ERROR)
    {
        error = sf_strerror(file);
        return -1;
    }
    return got;
}

DemoSource::DemoSource()
{
    channels = 1;
    sampleRate = kDemoRate;
    // 4.0 s at 48000 Hz gives 192000 frames.
    frames = static_cast<std::int64_t>(kDemoSeconds * kDemoRate);
    format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
}

std::int64_t DemoSource::Read(float* interleaved, std::int64_t count)
{
    return Generate(interleaved, count);
}

std::int64_t DemoSource::Read(double* interleaved, std::int64_t count)
{
    return Generate(interleaved, count);
}

template <class Sample> std::int64_t DemoSource::Generate(Sample* out, std::int64_t count)
{
    // At the end this is 0, so nothing is written and 0 is returned.
    const std::int64_t n = std::min(count, frames - position);
    const double step = 2.0 * M_PI * kDemoFrequency / kDemoRate;
    for (std::int64_t i = 0; i < n; ++i)
    {
        // Phase and level come from the absolute frame, so chunk size leaves no seams; the burst
        // covers frames 72000 to 119999.
        const std::int64_t t = position + i;
        const double seconds = static_cast<double>(t) / kDemoRate;
        const double level = seconds >= kBurstStart && seconds < kBurstEnd ? kDemoLoud : kDemoQuiet;
        out[i] = static_cast<Sample>(level * std::sin(step * static_cast<double>(t)));
    }
    position += n;
    return n;
}
