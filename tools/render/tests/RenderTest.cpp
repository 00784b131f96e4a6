// zarvo-render run as a program, with the host's TrivialEffect module (a gain with "Gain" from
// -24 to 24 dB and the presets "Unity" 0 dB and "Quiet" -12 dB) as --module.
#include "moduleinfo/tests/JsonFlat.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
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

// Makes one shell word of the text. A single quote cannot be escaped inside single quotes, so it
// closes them, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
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
        // mkdtemp replaces the X's in place, so it needs a writable array. If it fails, the test
        // body is skipped but TearDown still runs, with an empty `folder` in which Entries finds
        // nothing to unlink.
        char name[] = "/tmp/render_tests.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    // rmdir removes only an empty folder. Entries leaves out stdout and stderr, so this relies on
    // Render having unlinked those two itself. Subfolders are not emptied, so a test must not
    // create one.
    void TearDown() override
    {
        for (const std::string& entry : Entries())
            unlink((folder + "/" + entry).c_str());
        rmdir(folder.c_str());
    }

    std::string PathOf(const std::string& name) const { return folder + "/" + name; }

    // Hidden files are listed too, so a left-over temporary such as .out.wav.AbC123 makes a
    // comparison fail. The names are sorted because readdir gives no fixed order and the tests
    // compare whole lists.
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
        // Each argument is quoted, so names with spaces, such as "Brick wall limiter", arrive
        // whole. Standard error goes to a file and not to a terminal, so no progress bar can mix
        // with the messages that the tests compare.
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

    // Runs zarvo-render with the limiter's own bundle.
    RunResult RenderLimiter(std::vector<std::string> arguments) const
    {
        arguments.insert(arguments.begin(), {"--module", ZARVO_MODULE_BUNDLE});
        return Render(arguments, false);
    }

    // Writes mono 48 kHz float samples.
    void WriteMono(const std::string& name, const std::vector<double>& samples) const
    {
        SF_INFO info = {};
        info.channels = 1;
        info.samplerate = 48000;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(PathOf(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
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
        // Samples are interleaved, so i = 5 with two channels is channel 1, frame 2. Channel 0 has
        // amplitude 0.3 and channel 1 has 0.5 at twice the frequency, so swapped or mixed channels
        // show up in a comparison. The louder one gives the -6.02 dBFS peak expected of stereo
        // input.
        for (std::size_t i = 0; i < samples.size(); ++i)
        {
            const auto channel = static_cast<double>(i % static_cast<std::size_t>(channels));
            const auto frame = static_cast<double>(i / static_cast<std::size_t>(channels));
            samples[i] = (0.3 + 0.2 * channel) * std::sin(0.01 * (channel + 1.0) * frame);
        }
        ASSERT_EQ(sf_writef_double(file, samples.data(), frames), frames);
        sf_close(file);
    }

    // `seconds` of a sine of `amplitude` at `frequency` Hz starting at `phase`, mono, 48 kHz.
    void WriteSine(const std::string& name, double amplitude, double frequency, double phase,
                   double seconds) const
    {
        SF_INFO info = {};
        info.channels = 1;
        info.samplerate = 48000;
        info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
        SNDFILE* file = sf_open(PathOf(name).c_str(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
        std::vector<double> samples(static_cast<std::size_t>(seconds * 48000));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] =
                amplitude *
                std::sin(2.0 * M_PI * frequency * static_cast<double>(i) / 48000.0 + phase);
        sf_writef_double(file, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(file);
    }

    // The JSON report of a run, flattened ("gain_reduction/peak_db" → "12.00").
    static std::map<std::string, std::string> Report(const RunResult& run)
    {
        // A missing key reads as an empty string through operator[], and std::stod throws on that
        // and on "null", so figures expected to be null are compared as text.
        std::map<std::string, std::string> values;
        std::string error;
        EXPECT_TRUE(FlattenJson(run.out, values, error)) << error << ": " << run.out;
        return values;
    }

    // Samples come back interleaved as doubles, with integer formats scaled to the range -1 to 1.
    // ASSERT macros need a void function, so a failed open is reported with EXPECT and answered
    // with an empty vector. `info` is cleared first because libsndfile wants format 0 when it
    // opens a file for reading.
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

// Runs the bad requests against one folder and expects the program to leave it untouched. Status 2
// marks requests that main refuses from the command line alone; status 1 marks those that fail in
// Render, such as unknown parameters or paths that cannot be written.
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
    // In `--block in out` the option takes the input's path as its value, hence the complaint
    // about the frame count. -1e3 shows that exponents are read as numbers: it is refused for its
    // range, not its spelling. The last cases add --json to check that a failure prints no partial
    // report.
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
        {{"--list", "--json"}, 2, "--list does not go with --json"},
        {{"--list", "--plot", PathOf("p.png")}, 2, "--list does not go with --plot"},
        {{"--plot=", in, out}, 2, "--plot needs a file name"},
        {{"--plot", out, in, out}, 2, "--plot wants a file of its own"},
        {{"--json", "--plot", PathOf("no/such/plot.png"), in, out},
         1,
         "cannot write " + PathOf("no/such/plot.png")},
        {{"--json", "--plot", folder, in, out}, 1, "it is a folder"},
        {{"--json", PathOf("missing.wav"), out}, 1, "cannot read " + PathOf("missing.wav")},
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
        EXPECT_EQ(run.out, "");
        // Neither the output nor a temporary file may remain, even when it is only the picture
        // that cannot be written.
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
    // Presets are found by name, without regard to case, or by index, where 1 is Quiet. --set
    // applies on top: index 1 alone would give -12 dB, with gain=-6 it gives -6. Of two --set
    // requests for one parameter the last wins, here -3 over 6.5. The tolerance of 1e-12 for
    // 64-bit files can only be met if the samples are not rounded to float on the way.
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
        // Ten full blocks make 960 frames, so the eleventh has 40.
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
        // A fixed gain is the plug-in's steady gain, not a reduction.
        EXPECT_NE(run.out.find("gain reduction: peak 0.00 dB, average 0.00 dB, limiting 0.00 s"),
                  std::string::npos)
            << run.out;
        EXPECT_NE(run.out.find("input:  peak -6.02 dBFS"), std::string::npos) << run.out; // 0.5
    }
}

TEST_F(RenderTest, OutputAppearsOnlyAfterSuccessAndMayReplaceTheInput)
{
    // The file is read back before rendering, so `original` holds values already rounded to 24
    // bits, the same ones the program reads. One 24-bit step is about 1.2e-7, well inside the
    // tolerance of 1e-6 used below.
    WriteInput("song.wav", 1, SF_FORMAT_PCM_24, 500);
    SF_INFO info;
    const std::vector<double> original = ReadAudio("song.wav", info);
    // 0640 differs from mkstemp's 0600 and from the 0644 that a new file gets under a umask of
    // 022, so the check below can tell a copied mode from a default one.
    chmod(PathOf("song.wav").c_str(), 0640);

    // A refused render leaves the existing output as it was.
    ASSERT_EQ(Render({"--set", "Gain=99", PathOf("song.wav"), PathOf("song.wav")}).exitCode, 1);
    EXPECT_EQ(ReadAudio("song.wav", info), original);

    // Input and output are one path here. This works because the result is renamed over the source
    // only at the end; the folder must then hold that one name and no temporary file.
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
    // No gain is requested, so the effect's default of 0 dB passes the signal unchanged and the
    // levels in the file are those of the generated signal.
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
    // The conditional is an lvalue, so each sample raises either `loud` or `quiet`. The bounds are
    // 1.5 × 48000 = 72000 and 2.5 × 48000 = 120000, the end excluded.
    for (std::size_t i = 0; i < samples.size(); ++i)
        (i >= 72000 && i < 120000 ? loud : quiet) =
            std::max(i >= 72000 && i < 120000 ? loud : quiet, std::fabs(samples[i]));
    EXPECT_NEAR(quiet, 0.1, 1e-3);
    EXPECT_NEAR(loud, 1.0, 1e-3);
    EXPECT_NE(run.out.find("4.00 s, 1 channel, 48000 Hz"), std::string::npos) << run.out;
}

TEST_F(RenderTest, LevelsInTheJsonReport)
{
    // A 1 kHz sine at -20 dBFS measures -23.0 LUFS in one channel; a 12 kHz sine sampled 45°
    // off its peaks at 48 kHz shows samples of 0.707 (-3.01 dBFS) but a true peak of 0 dBTP.
    WriteSine("tone.wav", 0.1, 1000.0, 0.0, 3.0);
    WriteSine("peaks.wav", 1.0, 12000.0, M_PI / 4.0, 1.0);
    const RunResult tone = Render({"--json", PathOf("tone.wav"), PathOf("tone-out.wav")});
    ASSERT_EQ(tone.exitCode, 0) << tone.err;
    EXPECT_EQ(tone.err, "");
    std::map<std::string, std::string> report = Report(tone);
    EXPECT_NEAR(std::stod(report["input_levels/integrated_lufs"]), -23.0, 0.1);
    EXPECT_EQ(report["output_levels/integrated_lufs"], report["input_levels/integrated_lufs"]);
    // Exact text can be expected because 1 kHz at 48 kHz has 48 samples per period, so sample 12
    // falls on the crest of 0.1.
    EXPECT_EQ(report["input_levels/peak_dbfs"], "-20.00");
    EXPECT_EQ(report["gain_reduction/peak_db"], "0.00");
    EXPECT_EQ(report["gain_reduction/peak_at_seconds"], "null");
    EXPECT_EQ(report["seconds"], "3.000000");

    const RunResult peaks =
        Render({"--json", "--set", "Gain=-6", PathOf("peaks.wav"), PathOf("peaks-out.wav")});
    ASSERT_EQ(peaks.exitCode, 0) << peaks.err;
    report = Report(peaks);
    EXPECT_NEAR(std::stod(report["input_levels/peak_dbfs"]), -3.01, 0.01);
    EXPECT_NEAR(std::stod(report["input_levels/true_peak_dbtp"]), 0.0, 0.1);
    EXPECT_NEAR(std::stod(report["output_levels/true_peak_dbtp"]), -6.0, 0.1);
    // The effect's gain is constant from the first frame, so the steady gain equals the requested
    // one and the fade-in is empty.
    EXPECT_EQ(report["steady_gain_db"], "-6.00");
    EXPECT_EQ(report["fade_in_seconds"], "0.000000");

    // Too short for a loudness figure: null, not a made-up number.
    WriteSine("blip.wav", 0.5, 1000.0, 0.0, 0.1);
    // 0.1 s is shorter than one 400 ms gating block of BS.1770, so there is no block to measure.
    const RunResult blip = Render({"--json", PathOf("blip.wav"), PathOf("blip-out.wav")});
    ASSERT_EQ(blip.exitCode, 0) << blip.err;
    EXPECT_EQ(Report(blip)["input_levels/integrated_lufs"], "null");
}

TEST_F(RenderTest, LimiterReductionLeavesTheFadeInOutAndIsPlotted)
{
    // The demo's 0 dBFS burst from 1.5 s to 2.5 s through "Brick wall limiter" at -12 dB and a
    // makeup gain of 6 dB: 12 dB of reduction for about a second (the makeup is no reduction).
    const RunResult run =
        Render({"--module", ZARVO_MODULE_BUNDLE, "--json", "--preset", "Brick wall limiter",
                "--set", "Threshold=-12", "--set", "Makeup Gain=6", "--plot", PathOf("plot.png"),
                "--demo", PathOf("demo.wav")},
               false);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    std::map<std::string, std::string> report = Report(run);
    EXPECT_NEAR(std::stod(report["gain_reduction/peak_db"]), 12.0, 0.1);
    EXPECT_NEAR(std::stod(report["gain_reduction/peak_at_seconds"]), 1.5, 0.02);
    EXPECT_NEAR(std::stod(report["gain_reduction/limiting_seconds"]), 1.0, 0.1);
    // 12 dB during 1 s of about 4 s averages near 3 dB; the bound of 2 leaves room for the edges
    // of the burst.
    EXPECT_GT(std::stod(report["gain_reduction/average_db"]), 2.0);
    EXPECT_EQ(report["steady_gain_db"], "6.00");
    // 0 dBFS less 12 dB of limiting plus 6 dB of makeup is -6 dBFS.
    EXPECT_NEAR(std::stod(report["output_levels/peak_dbfs"]), -6.0, 0.1);
    // The fade-in after the reset is short and counted apart.
    const double fadeIn = std::stod(report["fade_in_seconds"]);
    EXPECT_GT(fadeIn, 0.0);
    EXPECT_LT(fadeIn, 0.2);
    // Measured: the frames after it, less the sine's zero crossings below -60 dBFS.
    EXPECT_NEAR(std::stod(report["gain_reduction/measured_seconds"]), 4.0 - fadeIn, 0.05);

    // The picture: a PNG of 1200 × 640 pixels.
    const std::string png = ReadText(PathOf("plot.png"));
    // Keeps the reads below inside the string. A PNG starts with 8 bytes of signature, 4 of chunk
    // length and 4 of chunk type, then has the width at byte 16 and the height at byte 20.
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const auto be32 = [&](std::size_t at)
    {
        // PNG stores integers with the high byte first. The cast to unsigned char matters where
        // char is signed: 1200 is 0x04B0, and a negative 0xB0 would widen to 0xFFFFFFB0 and spoil
        // the upper bytes.
        return static_cast<unsigned>(static_cast<unsigned char>(png[at])) << 24 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 1])) << 16 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 2])) << 8 |
               static_cast<unsigned>(static_cast<unsigned char>(png[at + 3]));
    };
    EXPECT_EQ(be32(16), 1200u);
    EXPECT_EQ(be32(20), 640u);
    // Both files are in place under their final names, with no temporary file left beside them.
    EXPECT_EQ(Entries(), (std::vector<std::string>{"demo.wav", "plot.png"}));
}

namespace
{
// 0.5 s: a 440 Hz tone at 0.1 with a 0.2 s burst at 0.95 from 0.125 s on, plus a 5 kHz tone at
// 0.05 throughout.
std::vector<double> ReferenceInput()
{
    std::vector<double> samples(24000);
    for (std::size_t i = 0; i < samples.size(); ++i)
    {
        const double t = static_cast<double>(i) / 48000.0;
        const double level = i >= 6000 && i < 15600 ? 0.95 : 0.1;
        samples[i] =
            level * std::sin(2.0 * M_PI * 440.0 * t) + 0.05 * std::sin(2.0 * M_PI * 5000.0 * t);
    }
    return samples;
}

// A 1 kHz sine of `amplitude` whose level is `loud` for the first `loudFrames` of every
// `period` frames.
std::vector<double> Bursts(double amplitude, double loud, std::size_t loudFrames,
                           std::size_t period, double seconds)
{
    std::vector<double> samples(static_cast<std::size_t>(seconds * 48000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (i % period < loudFrames ? loud : amplitude) *
                     std::sin(2.0 * M_PI * 1000.0 * static_cast<double>(i) / 48000.0);
    return samples;
}
} // namespace

TEST_F(RenderTest, CeilingOffRendersAsTheFirstRelease)
{
    // data/reference-1.0.0.wav is the output of zarvo-render 1.0.0 (commit 333a8b8, the linux
    // preset's zarvo-render and bundle, built in a worktree of its own) for ReferenceInput()
    // written as 32-bit float WAV, rendered with
    //   zarvo-render --block 100 --preset "Brick wall limiter" --set Threshold=-9
    //                --set Release=30 --set "Makeup Gain=3" in.wav reference-1.0.0.wav
    WriteMono("in.wav", ReferenceInput());
    const RunResult run = RenderLimiter({"--block", "100", "--preset", "Brick wall limiter",
                                         "--set", "Threshold=-9", "--set", "Release=30", "--set",
                                         "Makeup Gain=3", PathOf("in.wav"), PathOf("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string expected = ReadText(std::string(RENDER_TEST_DATA) + "/reference-1.0.0.wav");
    ASSERT_EQ(expected.size(), 96080u);
    EXPECT_TRUE(ReadText(PathOf("out.wav")) == expected) << "the output differs from 1.0.0's";
}

TEST_F(RenderTest, ListParametersTakeTheirItemsByText)
{
    const RunResult list = RenderLimiter({"--list"});
    ASSERT_EQ(list.exitCode, 0) << list.err;
    EXPECT_NE(list.out.find("Ceiling Mode: one of Off, Sample peak, True peak, now Off\n"),
              std::string::npos)
        << list.out;
    EXPECT_NE(list.out.find("Gain Reduction: 0 to 60 dB, now 0 (0.0), read-only reading\n"),
              std::string::npos)
        << list.out;

    WriteSine("in.wav", 0.5, 1000.0, 0.0, 0.1);
    struct Case
    {
        std::string set;
        std::string error; // empty: renders
    };
    const Case cases[] = {
        {"Ceiling Mode=True peak", ""},
        {"ceiling mode=sample PEAK", ""},
        {"Ceiling Mode=Loud",
         "--set Ceiling Mode: unknown item 'Loud' (items: Off, Sample peak, True peak)"},
        {"Gain Reduction=3", "--set Gain Reduction: a read-only reading, not a setting"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.set);
        const RunResult run =
            RenderLimiter({"--json", "--set", c.set, PathOf("in.wav"), PathOf("out.wav")});
        if (c.error.empty())
        {
            ASSERT_EQ(run.exitCode, 0) << run.err;
            EXPECT_GT(std::stoi(Report(run)["latency_frames"]), 0);
            ASSERT_EQ(unlink(PathOf("out.wav").c_str()), 0);
            continue;
        }
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err, "zarvo-render: " + c.error + "\n");
        EXPECT_EQ(Entries(), std::vector<std::string>{"in.wav"});
    }
}

TEST_F(RenderTest, LatencyIsTakenOutInEveryMode)
{
    // A lone click far under the ceiling, 4000 frames in (the fade-in over): it comes out where it
    // went in, and the output is as long as the input, whatever the mode's lookahead.
    std::vector<double> click(6000, 0.0);
    click[4000] = 0.25;
    WriteMono("click.wav", click);
    const struct
    {
        const char* mode;
        int mostLatency; // 1.0 and 1.5 ms at 48 kHz
    } modes[] = {{"Off", 0}, {"Sample peak", 48}, {"True peak", 72}};
    for (const auto& m : modes)
    {
        SCOPED_TRACE(m.mode);
        const RunResult run = RenderLimiter({"--json", "--block", "100", "--set",
                                             std::string("Ceiling Mode=") + m.mode,
                                             PathOf("click.wav"), PathOf("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const int latency = std::stoi(Report(run)["latency_frames"]);
        EXPECT_LE(latency, m.mostLatency);
        EXPECT_EQ(latency > 0, m.mostLatency > 0);
        SF_INFO info;
        const std::vector<double> out = ReadAudio("out.wav", info);
        ASSERT_EQ(out.size(), click.size());
        const auto loudest = std::max_element(
            out.begin(), out.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
        EXPECT_EQ(loudest - out.begin(), 4000);
        EXPECT_NEAR(*loudest, 0.25, 0.01);
    }
}

TEST_F(RenderTest, TheCeilingsOwnReductionIsReportedApart)
{
    // A 1 kHz sine at 0 dBFS for a second, quiet for one, loud again. The chain's Threshold takes
    // some off with Attack 0, the ceiling at -6 dB the rest: the total stays 6 dB.
    WriteMono("in.wav", Bursts(0.01, 1.0, 48000, 96000, 3.0)); // loud from 0 s and 2 s

    struct Case
    {
        const char* mode;
        const char* threshold;
        double ceilingDb; // its part; -1: off
    };
    const Case cases[] = {
        {"Sample peak", "0", 6.0},
        {"True peak", "-3", 3.0},
        {"Off", "-6", -1.0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.mode);
        const RunResult run = RenderLimiter({"--json", "--set", "Attack=0", "--set",
                                             std::string("Threshold=") + c.threshold, "--set",
                                             std::string("Ceiling Mode=") + c.mode, "--set",
                                             "Ceiling=-6", PathOf("in.wav"), PathOf("out.wav")});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        std::map<std::string, std::string> report = Report(run);
        EXPECT_NEAR(std::stod(report["gain_reduction/peak_db"]), 6.0, 0.1);
        if (c.ceilingDb < 0.0)
        {
            EXPECT_EQ(report["ceiling_reduction"], "null");
            continue;
        }
        EXPECT_LE(std::stod(report["output_levels/true_peak_dbtp"]), -5.95);
        // The chain's soft knee leaves a little over its Threshold to the ceiling.
        EXPECT_NEAR(std::stod(report["ceiling_reduction/peak_db"]), c.ceilingDb, 0.15);
        // Limiting through the two loud seconds (the ceiling's release after each).
        EXPECT_GE(std::stod(report["ceiling_reduction/limiting_seconds"]), 1.98);
        EXPECT_LE(std::stod(report["ceiling_reduction/limiting_seconds"]), 2.5);
    }
}

TEST_F(RenderTest, LoudnessTargetIsReachedUnderATruePeakCeiling)
{
    // A 1 kHz tone at -20 dBFS with 10 ms bursts at -2 dBFS four times a second (about
    // -17.7 LUFS): -10 LUFS takes about 15 dB of Makeup Gain, and the ceiling takes the bursts.
    WriteMono("in.wav", Bursts(0.1, 0.8, 480, 12000, 3.0));
    const RunResult run = RenderLimiter(
        {"--json", "--loudness", "-10", "--ceiling", "-2", PathOf("in.wav"), PathOf("out.wav")});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::map<std::string, std::string> report = Report(run);
    EXPECT_NEAR(std::stod(report["output_levels/integrated_lufs"]), -10.0, 0.1);
    EXPECT_LE(std::stod(report["output_levels/true_peak_dbtp"]), -1.95);
    EXPECT_GT(std::stod(report["ceiling_reduction/peak_db"]), 1.0);
    const double makeup = std::stod(report["mastering/makeup_gain_db"]);
    EXPECT_GT(makeup, 0.0);
    EXPECT_LT(makeup, 40.0);
    EXPECT_EQ(report["mastering/ceiling_dbtp"], "-2.00");
    EXPECT_GE(std::stoi(report["mastering/trial_renders"]), 2);

    // What it cannot reach is one line and no output.
    ASSERT_EQ(unlink(PathOf("out.wav").c_str()), 0);
    struct Case
    {
        std::vector<std::string> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{"--loudness", "-1"}, "cannot be reached: "},  // louder than any Makeup Gain makes it
        {{"--loudness", "-40"}, "at 0 dB Makeup Gain"}, // quieter than no Makeup Gain
        {{"--loudness", "-14", "--set", "makeup gain=3"}, "--loudness sets Makeup Gain itself"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--json", PathOf("in.wav"), PathOf("out.wav")});
        const RunResult failed = RenderLimiter(arguments);
        EXPECT_EQ(failed.exitCode, 1);
        EXPECT_NE(failed.err.find(c.message), std::string::npos) << failed.err;
        EXPECT_EQ(failed.err.find('\n'), failed.err.size() - 1) << failed.err;
        EXPECT_EQ(failed.out, "");
        EXPECT_EQ(Entries(), std::vector<std::string>{"in.wav"});
    }
}
