// zarvo-render run as a program, with the host's TrivialEffect module (a gain with "Gain" from
// -24 to 24 dB and the presets "Unity" 0 dB and "Quiet" -12 dB) as --module.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
struct RunResult
{
    int exitCode;
    std::string out;
    std::string err;
};

std::string ReadText(const std::string& path)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::string Quote(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// A fresh folder per test, removed with everything in it at the end.
class RenderTest : public testing::Test
{
protected:
    void SetUp() override
    {
        char name[] = "/tmp/render_tests.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        for (const std::string& entry : Entries())
            unlink((folder + "/" + entry).c_str());
        rmdir(folder.c_str());
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    std::vector<std::string> Entries() const
    {
        std::vector<std::string> names;
        DIR* dir = opendir(folder.c_str());
        while (dirent* entry = dir ? readdir(dir) : nullptr)
        {
            const std::string name = entry->d_name;
            if (name != "." && name != ".." && name != "stdout" && name != "stderr")
                names.push_back(name);
        }
        if (dir)
            closedir(dir);
        std::sort(names.begin(), names.end());
        return names;
    }

    // Runs zarvo-render with --module TrivialEffect (unless `withModule` is false).
    RunResult Render(const std::vector<std::string>& arguments, bool withModule = true) const
    {
        std::string command = Quote(ZARVO_RENDER);
        if (withModule)
            command += " --module " + Quote(TRIVIAL_EFFECT_BUNDLE);
        for (const std::string& argument : arguments)
            command += " " + Quote(argument);
        command += " >" + Quote(PathOf("stdout")) + " 2>" + Quote(PathOf("stderr")) + " </dev/null";
        const int status = std::system(command.c_str());
        RunResult run{WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(PathOf("stdout")),
                      ReadText(PathOf("stderr"))};
        unlink(PathOf("stdout").c_str());
        unlink(PathOf("stderr").c_str());
        return run;
    }

    // Writes `frames` frames of a distinct sine per channel.
    void WriteInput(const std::string& name, int channels, int subtype, int frames) const
    {
        SF_INFO info = {};
        info.channels = channels;
        info.samplerate = 48000;
        info.format = SF_FORMAT_WAV | subtype;
        SNDFILE* file = sf_open(PathOf(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<double> samples(static_cast<std::size_t>(frames * channels));
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const auto channel = static_cast<double>(i % static_cast<std::size_t>(channels));
            const auto frame = static_cast<double>(i / static_cast<std::size_t>(channels));
            samples[i] = (0.3 + 0.2 * channel) * std::sin(0.01 * (channel + 1.0) * frame);
        }
        ASSERT_EQ(sf_writef_double(file, samples.data(), frames), frames);
        sf_close(file);
    }

    std::vector<double> ReadAudio(const std::string& name, SF_INFO& info) const
    {
        info = SF_INFO{};
        SNDFILE* file = sf_open(PathOf(name).c_str(), SFM_READ, &info);
        EXPECT_NE(file, nullptr) << name << ": " << sf_strerror(nullptr);
        if (file == nullptr)
            return {};
        std::vector<double> samples(static_cast<std::size_t>(info.frames * info.channels));
        sf_readf_double(file, samples.data(), info.frames);
        sf_close(file);
        return samples;
    }

    std::string folder;
};

double DbToLinear(double db)
{
    return std::pow(10.0, db / 20.0);
}
} // namespace

TEST_F(RenderTest, BadRequestsFailWithOneLineAndLeaveNoFile)
{
    WriteInput("in.wav", 1, SF_FORMAT_FLOAT, 100);
    const std::string in = PathOf("in.wav");
    const std::string out = PathOf("out.wav");
    struct Case
    {
        std::vector<std::string> arguments;
        int exitCode;
        std::string message;
    };
    const Case cases[] = {
        {{}, 2, "wants an INPUT and an OUTPUT file"},
        {{in}, 2, "wants an INPUT and an OUTPUT file"},
        {{"--block", "0", in, out}, 2, "--block wants a frame count"},
        {{"--block", in, out}, 2, "--block wants a frame count"},
        {{"--loud", in, out}, 2, "unknown option --loud"},
        {{"--demo", in, out}, 2, "--demo wants one OUTPUT file"},
        {{"--set", "Volume=1", in, out},
         1,
         "unknown parameter 'Volume' (parameters: Gain, Preset)"},
        {{"--set", "Gain=30", in, out}, 1, "Gain: 30 is outside the range -24 to 24 dB"},
        {{"--set", "Gain=-1e3", in, out}, 1, "outside the range -24 to 24 dB"},
        {{"--set", "Gain=loud", in, out}, 1, "'loud' is not a number"},
        {{"--set", "Gain", in, out}, 1, "--set wants NAME=VALUE"},
        {{"--preset", "Loud", in, out}, 1, "unknown preset 'Loud' (presets: Unity, Quiet)"},
        {{"--preset", "2", in, out}, 1, "no such preset (presets 0 to 1: Unity, Quiet)"},
        {{PathOf("missing.wav"), out}, 1, "cannot read " + PathOf("missing.wav")},
        {{in, PathOf("no/such/folder.wav")}, 1, "cannot write " + PathOf("no/such/folder.wav")},
        {{in, folder}, 1, "it is a folder"},
    };
    for (const Case& c : cases)
    {
        std::string shown;
        for (const std::string& argument : c.arguments)
            shown += argument + " ";
        SCOPED_TRACE(shown);
        const RunResult run = Render(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err; // exactly one line
        EXPECT_EQ(Entries(), std::vector<std::string>{"in.wav"});
    }
    const RunResult badModule = Render({"--module", PathOf("none.vst3"), in, out}, false);
    EXPECT_EQ(badModule.exitCode, 1);
    EXPECT_NE(badModule.err.find("cannot load " + PathOf("none.vst3")), std::string::npos);
}

TEST_F(RenderTest, PresetsAndSettingsShapeEveryChannel)
{
    struct Case
    {
        int subtype;
        std::vector<std::string> arguments;
        double gainDb;
        double tolerance;
    };
    const Case cases[] = {
        {SF_FORMAT_FLOAT, {}, 0.0, 1e-7},
        {SF_FORMAT_FLOAT, {"--preset", "quiet"}, -12.0, 1e-7},
        {SF_FORMAT_FLOAT, {"--preset", "1", "--set", "gain=-6"}, -6.0, 1e-7},
        {SF_FORMAT_DOUBLE, {"--set=Gain=6.5", "--set", "Gain=-3"}, -3.0, 1e-12},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.gainDb);
        // 1000 frames in blocks of 96: the last block is short.
        WriteInput("in.wav", 2, c.subtype, 1000);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--block", "96", PathOf("in.wav"), PathOf("out.wav")});
        const RunResult run = Render(arguments);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "");

        SF_INFO inInfo;
        SF_INFO outInfo;
        const std::vector<double> in = ReadAudio("in.wav", inInfo);
        const std::vector<double> out = ReadAudio("out.wav", outInfo);
        EXPECT_EQ(outInfo.format, inInfo.format);
        EXPECT_EQ(outInfo.channels, 2);
        ASSERT_EQ(out.size(), in.size());
        for (std::size_t i = 0; i < in.size(); ++i)
            ASSERT_NEAR(out[i], in[i] * DbToLinear(c.gainDb), c.tolerance) << i;
        const double expectedReduction = c.gainDb < 0.0 ? -c.gainDb : 0.0;
        char line[64];
        std::snprintf(line, sizeof(line), "largest gain reduction: %.2f dB%s", expectedReduction,
                      expectedReduction > 0.0 ? " at " : "\n");
        EXPECT_NE(run.out.find(line), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("peak in:  -6.02 dBFS"), std::string::npos) << run.out; // 0.5
    }
}

TEST_F(RenderTest, OutputAppearsOnlyAfterSuccessAndMayReplaceTheInput)
{
    WriteInput("song.wav", 1, SF_FORMAT_PCM_24, 500);
    SF_INFO info;
    const std::vector<double> original = ReadAudio("song.wav", info);
    chmod(PathOf("song.wav").c_str(), 0640);

    // A refused render leaves the existing output as it was.
    ASSERT_EQ(Render({"--set", "Gain=99", PathOf("song.wav"), PathOf("song.wav")}).exitCode, 1);
    EXPECT_EQ(ReadAudio("song.wav", info), original);

    const RunResult run = Render({"--set", "Gain=-6", PathOf("song.wav"), PathOf("song.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Entries(), std::vector<std::string>{"song.wav"});
    const std::vector<double> rendered = ReadAudio("song.wav", info);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_24);
    ASSERT_EQ(rendered.size(), original.size());
    for (std::size_t i = 0; i < original.size(); ++i)
        ASSERT_NEAR(rendered[i], original[i] * DbToLinear(-6.0), 1e-6) << i;
    struct stat status;
    ASSERT_EQ(stat(PathOf("song.wav").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0640u); // the replaced file's mode is kept

    // The output's extension picks its type; FLAC holds no float, so 24-bit PCM it is.
    WriteInput("float.wav", 1, SF_FORMAT_FLOAT, 100);
    ASSERT_EQ(Render({PathOf("float.wav"), PathOf("float.flac")}).exitCode, 0);
    ReadAudio("float.flac", info);
    EXPECT_EQ(info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
}

TEST_F(RenderTest, DemoRendersAGeneratedSignal)
{
    const RunResult run = Render({"--demo", PathOf("demo.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SF_INFO info;
    const std::vector<double> samples = ReadAudio("demo.wav", info);
    EXPECT_EQ(info.samplerate, 48000);
    EXPECT_EQ(info.frames, 4 * 48000);
    EXPECT_EQ(info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    // A -20 dBFS tone with a 0 dBFS burst from 1.5 s to 2.5 s.
    double quiet = 0.0;
    double loud = 0.0;
    for (std::size_t i = 0; i < samples.size(); ++i)
        (i >= 72000 && i < 120000 ? loud : quiet) =
            std::max(i >= 72000 && i < 120000 ? loud : quiet, std::fabs(samples[i]));
    EXPECT_NEAR(quiet, 0.1, 1e-3);
    EXPECT_NEAR(loud, 1.0, 1e-3);
    EXPECT_NE(run.out.find("4.00 s, 1 channel, 48000 Hz"), std::string::npos) << run.out;
}
