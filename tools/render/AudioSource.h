#pragma once
#include <cstdint>
#include <sndfile.h>
#include <string>

// Audio to render, read as interleaved frames: a sound file or the generated demo signal.
class AudioSource
{
public:
    virtual ~AudioSource() = default;

    int Channels() const { return channels; }
    int SampleRate() const { return sampleRate; }
    // Total frames, or -1 when unknown.
    std::int64_t Frames() const { return frames; }
    // libsndfile format (major type and subtype) of the source.
    int Format() const { return format; }

    // Reads up to `count` frames into `interleaved` (count × Channels() samples); the frames read,
    // 0 at the end, or -1 after a read error (see Error()).
    virtual std::int64_t Read(float* interleaved, std::int64_t count) = 0;
    virtual std::int64_t Read(double* interleaved, std::int64_t count) = 0;
    const std::string& Error() const { return error; }

protected:
    int channels = 0;
    int sampleRate = 0;
    std::int64_t frames = -1;
    int format = 0;
    std::string error;
};

// A sound file opened for reading with libsndfile. Samples of integer files come scaled to
// [-1, 1).
class FileSource : public AudioSource
{
public:
    ~FileSource() override;

    // False with a one-line `message` when the file cannot be opened as audio.
    bool Open(const std::string& path, std::string& message);

    std::int64_t Read(float* interleaved, std::int64_t count) override;
    std::int64_t Read(double* interleaved, std::int64_t count) override;

private:
    template <class Sample> std::int64_t ReadFrames(Sample* interleaved, std::int64_t count);

    SNDFILE* file = nullptr;
};

// The demo input: 48 kHz mono, 4 seconds of a 440 Hz sine at -20 dBFS with a one-second burst at
// 0 dBFS from 1.5 s on, so a limiter has something to do. Written as 32-bit float WAV.
class DemoSource : public AudioSource
{
public:
    DemoSource();

    std::int64_t Read(float* interleaved, std::int64_t count) override;
    std::int64_t Read(double* interleaved, std::int64_t count) override;

private:
    template <class Sample> std::int64_t Generate(Sample* out, std::int64_t count);

    std::int64_t position = 0;
};
