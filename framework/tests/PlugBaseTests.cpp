/*
 * Exercises the plug-in base through TestPlug: parameter chunks, presets, edits from the editor,
 * attaching an editor, project state and the delayed bypass. Most tests define the parameters
 * first, call one operation of the base, then compare the plain values and the changes and notices
 * TestPlug has recorded, including whether the lock was held. FakeEditor and FakeControl log what
 * the base sends to an editor, and RecordPlug keeps one parameter outside the fixed chunk.
 */
#include "TestPlug.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <random>
#include <utility>
#include <vector>

namespace
{
// Five parameters like the limiter's, holding 10, 10, 0, −2, 0.
void DefineFive(IPlugBase& plug)
{
    plug.Param(0)->DefineContinuous("Attack", 10.0, 0.0, 100.0, 0.1, "ms");
    plug.Param(1)->DefineContinuous("Release", 10.0, 0.0, 100.0, 0.1, "ms");
    plug.Param(2)->DefineContinuous("Threshold", 0.0, -40.0, 0.0, 0.1, "dB");
    plug.Param(3)->DefineContinuous("Softness", -2.0, -4.0, 0.0, 0.1, "-");
    plug.Param(4)->DefineContinuous("Makeup Gain", 0.0, 0.0, 40.0, 0.1, "-");
    // The curve is set last because DefineContinuous resets it to 1. With an exponent of 2, a
    // plain 10 in 0..100 is the fraction 0.1 and normalises to √0.1, about 0.316.
    for (int i = 0; i < 5; ++i)
        plug.Param(i)->SetCurve(2.0);
}

// Plain values in index order. The tests compare them exactly, which works because a double
// survives the trip through a chunk bit for bit.
std::vector<double> Values(const IPlugBase& plug)
{
    std::vector<double> values;
    for (int i = 0; i < plug.ParamCount(); ++i)
        values.push_back(plug.Param(i)->Value());
    return values;
}

// Packs the values without a header, so value i starts at byte 8 × i.
IStateChunk ChunkOf(const std::vector<double>& values)
{
    IStateChunk chunk;
    for (double v : values)
        chunk.PutDouble(v);
    return chunk;
}

// Records what the base asks of an editor; its controls are bound as given.
struct FakeControl : IEditorControl
{
    // bound is −1 for a control without a main parameter; auxBound gives the parameter of each
    // auxiliary position and may name one twice.
    FakeControl(int bound, std::vector<int> auxBound) : param(bound), aux(std::move(auxBound)) {}
    int ParamIdx() const override { return param; }
    int AuxParamCount() const override { return static_cast<int>(aux.size()); }
    int AuxParamIdx(int k) const override { return aux[static_cast<std::size_t>(k)]; }
    void SetValueFromParam(double normalized) override { values.push_back(normalized); }
    void SetAuxValueFromParam(int k, double normalized) override
    {
        auxValues.push_back({k, normalized});
    }
    struct AuxValue
    {
        int k;
        double normalized;
    };
    int param;
    std::vector<int> aux;
    std::vector<double> values;
    std::vector<AuxValue> auxValues;
};

struct FakeEditor : IEditor
{
    // The flag is written in the destructor, so it must outlive the editor and therefore the plug
    // that owns it.
    FakeEditor(TestPlug& owner, bool& destroyedFlag) : plug(owner), destroyed(destroyedFlag) {}
    // Reads a parameter on the way out: the base must still have them.
    ~FakeEditor() override { destroyed = plug.Param(0) != nullptr; }
    void PrepareDrawing() override
    {
        ++prepared;
        preparedUnderLock = plug.LockHeldHere();
        // Needs at least one control. The count taken here shows whether values had already
        // arrived when drawing was prepared.
        valuesBeforePrepare = controls[0]->values.size();
    }
    void SetControlsFromParam(int paramIdx, double value, bool isNormalized) override
    {
        pushed.push_back({paramIdx, value, isNormalized});
    }
    int ControlCount() const override { return static_cast<int>(controls.size()); }
    IEditorControl* Control(int idx) override
    {
        return idx >= 0 && idx < ControlCount() ? controls[static_cast<std::size_t>(idx)].get()
                                                : nullptr;
    }
    void* OpenWindow(void*) override { return nullptr; }
    void CloseWindow() override {}
    int Width() const override { return 0; }
    int Height() const override { return 0; }
    struct Push
    {
        int paramIdx;
        double value;
        bool isNormalized;
    };
    TestPlug& plug;
    bool& destroyed;
    std::vector<std::unique_ptr<FakeControl>> controls;
    std::vector<Push> pushed;
    int prepared = 0;
    bool preparedUnderLock = false;
    std::size_t valuesBeforePrepare = 0;
};
} // namespace

TEST(PlugBase, ConstructionState)
{
    TestPlug plug;
    EXPECT_STREQ(plug.EffectName(), "Test");
    EXPECT_EQ(plug.UniqueID(), 0x71383267u);
    EXPECT_EQ(plug.GetHostKind(), kHostUnidentified);
    EXPECT_EQ(plug.SampleRate(), 44100.0);
    EXPECT_EQ(plug.MaxBlockSize(), 0);
    EXPECT_EQ(plug.ParamCount(), 5);
    // The parameter objects exist before they are defined, so the pointer is valid while the kind
    // is still kParamNone.
    EXPECT_EQ(plug.Param(0)->Kind(), kParamNone);
    EXPECT_EQ(plug.Param(5), nullptr);
    EXPECT_EQ(plug.Param(-1), nullptr);
    EXPECT_EQ(plug.PresetCount(), 2);
    EXPECT_STREQ(plug.PresetName(1), "empty");
    // Two slots give the indices 0 and 1; index 2 is the first one outside and has no name.
    EXPECT_EQ(plug.PresetName(2), nullptr);
    plug.SetHost(kHostReaper, 0);
    EXPECT_EQ(plug.GetHostKind(), kHostReaper);
}

TEST(PlugBase, SerializesFortyLittleEndianBytes)
{
    TestPlug plug;
    DefineFive(plug);
    IStateChunk chunk;
    ASSERT_TRUE(plug.SerializeParams(chunk));
    ASSERT_EQ(chunk.Size(), 40);
    // 10 is 1.25 × 2³: the biased exponent 1026 and the fraction 0.25 give 0x4024000000000000,
    // whose low byte comes first. −2 has only the sign bit and the exponent 1024 set, hence a lone
    // 0xC0 at the end.
    const unsigned char expected[40] = {
        0, 0, 0, 0, 0, 0, 0x24, 0x40, // 10
        0, 0, 0, 0, 0, 0, 0x24, 0x40, // 10
        0, 0, 0, 0, 0, 0, 0,    0,    // 0
        0, 0, 0, 0, 0, 0, 0,    0xC0, // -2
        0, 0, 0, 0, 0, 0, 0,    0,    // 0
    };
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(chunk.Data()[i], expected[i]) << "byte " << i;

    // Values are appended to what the chunk holds.
    ASSERT_TRUE(plug.SerializeParams(chunk));
    EXPECT_EQ(chunk.Size(), 80);
}

TEST(PlugBase, UnserializeShortLongAndOffsetChunks)
{
    TestPlug plug;
    DefineFive(plug);
    const std::vector<double> stored = {50.0, 60.0, -20.0, -1.0, 30.0};
    IStateChunk full = ChunkOf(stored);

    EXPECT_EQ(plug.UnserializeParams(full, 0), 40);
    EXPECT_EQ(Values(plug), stored);
    EXPECT_EQ(plug.changed, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_TRUE(plug.changedUnderLock);

    // 24 bytes: the first three take values, the last two keep theirs, all five are announced.
    TestPlug shortPlug;
    DefineFive(shortPlug);
    IStateChunk shortChunk = full;
    shortChunk.SetSize(24);
    // 24 / 8 = 3 values fit. A single missing value makes the whole result −1, even though three
    // were taken.
    EXPECT_EQ(shortPlug.UnserializeParams(shortChunk, 0), -1);
    EXPECT_EQ(Values(shortPlug), (std::vector<double>{50.0, 60.0, -20.0, -2.0, 0.0}));
    EXPECT_EQ(shortPlug.changed.size(), 5u);

    // Extra bytes stay unread; a start position skips a prefix.
    IStateChunk prefixed = ChunkOf({1.0});
    prefixed.SetSize(8);
    for (double v : stored)
        prefixed.PutDouble(v);
    prefixed.PutDouble(99.0);
    TestPlug offsetPlug;
    DefineFive(offsetPlug);
    // 8 + 5 × 8 = 48, the position just after the fifth value; the 99.0 occupies the bytes from 48
    // on.
    EXPECT_EQ(offsetPlug.UnserializeParams(prefixed, 8), 48);
    EXPECT_EQ(Values(offsetPlug), stored);

    TestPlug negativePlug;
    DefineFive(negativePlug);
    // A failed read must not move the position on: −8 + 8 = 0 would let the second parameter read
    // the value stored for the first.
    EXPECT_EQ(negativePlug.UnserializeParams(full, -8), -1);
    EXPECT_EQ(Values(negativePlug), (std::vector<double>{10.0, 10.0, 0.0, -2.0, 0.0}));
    EXPECT_EQ(negativePlug.changed.size(), 5u);
}

TEST(PlugBase, UnserializeKeepsValuesInRange)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        double stored;
        double value; // Attack, range 0..100, current value 10
    };
    // A NaN needs its own case because it compares false with both bounds, so a plain clamp would
    // let it through. 55.55 lies between two steps of 0.1 and shows that loading clamps without
    // rounding.
    const Case cases[] = {
        {150.0, 100.0}, {-5.0, 0.0}, {inf, 100.0},
        {-inf, 0.0},    {nan, 10.0}, // a stored NaN keeps the current value
        {55.55, 55.55},              // unrounded inside the range
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "stored " << c.stored);
        TestPlug plug;
        DefineFive(plug);
        // Threshold and Softness are also given values above their maximum of 0. The result is
        // still 40, as it counts the bytes read and not the values accepted as they were.
        EXPECT_EQ(plug.UnserializeParams(ChunkOf({c.stored, 1, 2, 3, 4}), 0), 40);
        EXPECT_EQ(plug.Param(0)->Value(), c.value);
    }
}

TEST(PlugBase, AnyChunkLeavesEveryValueInRange)
{
    // The fixed seed makes a failing round repeat on the next run.
    std::mt19937 random(1234);
    // One plug serves all the rounds, so each starts from the values the previous one left.
    TestPlug plug;
    DefineFive(plug);
    for (int round = 0; round < 300; ++round)
    {
        IStateChunk chunk;
        // Sizes run from 0 to 63 bytes, on both sides of the 40 that five values need.
        chunk.SetSize(static_cast<int>(random() % 64));
        for (int i = 0; i < chunk.Size(); ++i)
            chunk.Data()[i] = static_cast<unsigned char>(random());
        // Starts run from −8 to 71: before the chunk, inside it and past its end. The cast comes
        // before the subtraction because the generator's type is unsigned and would wrap below
        // zero.
        const int start = static_cast<int>(random() % 80) - 8;
        const int pos = plug.UnserializeParams(chunk, start);
        // Success means five values were read from a start of 0 or more, so the position is at
        // least 40 and can't pass the end.
        EXPECT_TRUE(pos == -1 || (pos >= 40 && pos <= chunk.Size()));
        for (int i = 0; i < plug.ParamCount(); ++i)
        {
            const IPlugParameter& p = *plug.Param(i);
            ASSERT_FALSE(std::isnan(p.Value()));
            ASSERT_GE(p.Value(), p.Min());
            ASSERT_LE(p.Value(), p.Max());
        }
    }
}

TEST(PlugBase, PresetsFillSlotsInOrder)
{
    TestPlug plug;
    DefineFive(plug);
    plug.AddPreset("Custom", 10.0, 10.0, 0.0, -2.0, 0.0);
    plug.AddPreset("Loud", 150, 10, -0.1, -2, 0); // integers are taken as doubles
    // Both slots are filled by now, so this preset finds no place and the two names checked below
    // stay as they are.
    plug.AddPreset("Third", 1.0, 1.0, -1.0, -1.0, 1.0);
    EXPECT_STREQ(plug.PresetName(0), "Custom");
    EXPECT_STREQ(plug.PresetName(1), "Loud");

    EXPECT_FALSE(plug.LoadPreset(2));
    EXPECT_FALSE(plug.LoadPreset(-1));
    // A refused index must not announce parameter changes.
    EXPECT_TRUE(plug.changed.empty());

    ASSERT_TRUE(plug.LoadPreset(1));
    EXPECT_EQ(Values(plug), (std::vector<double>{100.0, 10.0, -0.1, -2.0, 0.0})); // clamped on load
    EXPECT_EQ(plug.changed.size(), 5u);
    EXPECT_EQ(plug.presetsRestored, 1);
}

TEST(PlugBase, PresetWithMissingValuesTakesDefaults)
{
    TestPlug plug;
    DefineFive(plug);
    plug.AddPreset("Short", 50.0, 60.0);
    // Moves Softness away from its default of −2, so the result tells a default in the preset from
    // a value that was merely left alone.
    plug.Param(3)->SetValue(-4.0);
    ASSERT_TRUE(plug.LoadPreset(0));
    EXPECT_EQ(Values(plug), (std::vector<double>{50.0, 60.0, 0.0, -2.0, 0.0}));
}

TEST(PlugBase, LoadingAnEmptySlotCapturesAUserPreset)
{
    TestPlug plug(5, "1-1", 3);
    DefineFive(plug);
    plug.AddPreset("Custom", 10.0, 10.0, 0.0, -2.0, 0.0);

    // Differs from the 10 in slot 0, so the captured value can be recognised later.
    plug.Param(0)->SetValue(42.0);
    ASSERT_TRUE(plug.LoadPreset(1));
    EXPECT_STREQ(plug.PresetName(1), "user preset 1");
    EXPECT_TRUE(plug.changed.empty()); // capturing writes, it doesn't load
    ASSERT_TRUE(plug.LoadPreset(2));
    EXPECT_STREQ(plug.PresetName(2), "user preset 2");
    // A capture counts as a restore too, although no parameter changed.
    EXPECT_EQ(plug.presetsRestored, 2);

    // Overwrites the 42 first; otherwise the next load would pass even if it restored nothing.
    ASSERT_TRUE(plug.LoadPreset(0));
    EXPECT_EQ(plug.Param(0)->Value(), 10.0);
    ASSERT_TRUE(plug.LoadPreset(1)); // now a filled slot: restores the captured values
    EXPECT_EQ(plug.Param(0)->Value(), 42.0);
    EXPECT_STREQ(plug.PresetName(1), "user preset 1");
}

TEST(PlugBase, SetParamFromEditorUnderTheLock)
{
    TestPlug plug;
    DefineFive(plug);
    plug.SetParamFromEditor(2, 0.5);
    // 0.5² × 40 − 40 = −30.
    EXPECT_EQ(plug.Param(2)->Value(), -30.0);
    ASSERT_EQ(plug.notified.size(), 1u);
    EXPECT_EQ(plug.notified[0].paramIdx, 2);
    EXPECT_EQ(plug.notified[0].normalized, 0.5);
    EXPECT_EQ(plug.changed, std::vector<int>{2});
    EXPECT_TRUE(plug.notifiedUnderLock);
    EXPECT_TRUE(plug.changedUnderLock);

    // The host hears the value it was given, not the one rounded to the step.
    TestPlug stepped(1, "1-1", 0);
    stepped.Param(0)->DefineInteger("Steps", 0, 0, 10);
    stepped.SetParamFromEditor(0, 0.46);
    // 0.46 × 10 = 4.6 rounds to 5, which would normalise to 0.5; the notice must still carry 0.46.
    EXPECT_EQ(stepped.Param(0)->Value(), 5.0);
    EXPECT_EQ(stepped.notified.at(0).normalized, 0.46);

    // Index 5 is one past the last parameter: the call is ignored and the host hears nothing more.
    plug.SetParamFromEditor(5, 0.5);
    EXPECT_EQ(plug.notified.size(), 1u);
}

TEST(PlugBase, AttachEditorPushesValuesThenPrepares)
{
    // Declared outside the plug's scope because the editor writes it while the plug is being
    // destroyed.
    bool destroyedWithParams = false;
    {
        TestPlug plug;
        DefineFive(plug);
        plug.AttachEditor(nullptr);
        EXPECT_EQ(plug.Editor(), nullptr);
        plug.RefreshParamControls(); // no editor: nothing to call

        auto editor = std::make_unique<FakeEditor>(plug, destroyedWithParams);
        editor->controls.push_back(std::make_unique<FakeControl>(1, std::vector<int>{}));
        // Has no main parameter and names parameter 1 twice, to show that only the first matching
        // position gets the value.
        editor->controls.push_back(std::make_unique<FakeControl>(-1, std::vector<int>{3, 1, 1}));
        editor->controls.push_back(std::make_unique<FakeControl>(2, std::vector<int>{}));
        // The plug takes ownership on attach; this pointer stays usable as long as the plug keeps
        // the editor.
        FakeEditor* raw = editor.get();
        plug.AttachEditor(std::move(editor));
        ASSERT_EQ(plug.Editor(), raw);

        // Release is 10 in 0..100, the fraction 0.1, and the curve of 2 turns it into √0.1. The
        // vector has one element, so a second push would fail as well.
        EXPECT_EQ(raw->controls[0]->values, std::vector<double>{std::sqrt(0.1)});
        EXPECT_EQ(raw->controls[2]->values, std::vector<double>{1.0}); // threshold 0 of −40..0
        EXPECT_TRUE(raw->controls[1]->values.empty());
        const auto& aux = raw->controls[1]->auxValues; // parameter order, first position only
        ASSERT_EQ(aux.size(), 2u);
        // Parameter 1 comes before parameter 3, so position 1 is served before position 0.
        // Softness at −2 in −4..0 is the fraction 0.5, hence √0.5 below.
        EXPECT_EQ(aux[0].k, 1);
        EXPECT_EQ(aux[0].normalized, std::sqrt(0.1));
        EXPECT_EQ(aux[1].k, 0);
        EXPECT_EQ(aux[1].normalized, std::sqrt(0.5));
        EXPECT_EQ(raw->prepared, 1);
        EXPECT_EQ(raw->valuesBeforePrepare, 1u);
        EXPECT_TRUE(raw->preparedUnderLock);

        plug.Param(4)->SetValue(20.0);
        plug.RefreshParamControls();
        // Exactly five, so attaching did not go through SetControlsFromParam; it set the controls
        // directly.
        ASSERT_EQ(raw->pushed.size(), 5u);
        for (int i = 0; i < 5; ++i)
        {
            EXPECT_EQ(raw->pushed[static_cast<std::size_t>(i)].paramIdx, i);
            // A refresh hands over plain values and leaves the normalising to the editor.
            EXPECT_FALSE(raw->pushed[static_cast<std::size_t>(i)].isNormalized);
        }
        EXPECT_EQ(raw->pushed[4].value, 20.0);

        plug.AddPreset("Custom", 10.0, 10.0, 0.0, -2.0, 0.0);
        ASSERT_TRUE(plug.LoadPreset(0));
        // Loading a preset refreshes the controls once: five more pushes.
        EXPECT_EQ(raw->pushed.size(), 10u);
    }
    EXPECT_TRUE(destroyedWithParams);
}

namespace
{
// Stores five parameters in the chunk, a sixth in a record of its own.
class RecordPlug : public TestPlug
{
public:
    RecordPlug() : TestPlug(6)
    {
        for (int i = 0; i < 6; ++i)
            Param(i)->DefineContinuous("p", 1.0, 0.0, 10.0, 0.1);
        // Limits the fixed chunk to 5 × 8 = 40 bytes, which leaves parameter 5 to the record
        // below.
        SetStoredParamCount(5);
    }
    void WriteStateRecords(IStateRecords& records) override
    {
        const double v = Param(5)->Value();
        records.PutDoubles(IStateRecords::Tag("six!"), &v, 1);
    }
    void ReadStateRecords(const IStateRecords& records) override
    {
        // GetDoubles leaves v alone when the record is missing, so starting from the default
        // resets the parameter instead of keeping the value of the project loaded before.
        double v = Param(5)->Default();
        records.GetDoubles(IStateRecords::Tag("six!"), &v, 1);
        Param(5)->SetValue(v);
    }
};
} // namespace

TEST(PlugBase, ProjectStateIsChunkFlagThenRecords)
{
    RecordPlug plug;
    plug.Param(5)->SetValue(7.0);
    plug.SetBypassed(true);
    IStateChunk saved;
    ASSERT_TRUE(plug.SaveProjectState(saved));
    // 40 bytes of values, 4 of bypass flag, then one record: 8 of tag and length and 8 for its
    // double.
    ASSERT_EQ(saved.Size(), 40 + 4 + 8 + 8);
    // The flag follows the values directly, low byte first.
    EXPECT_EQ(saved.Data()[40], 1);

    RecordPlug other;
    other.AddPreset("a", 2.0, 2.0, 2.0, 2.0, 2.0, 9.0); // the sixth value is not the preset's
    ASSERT_TRUE(other.LoadProjectState(saved.Data(), saved.Size()));
    EXPECT_EQ(other.Param(5)->Value(), 7.0);
    EXPECT_TRUE(other.Bypassed());
    // Only the stored parameters are told; a preset leaves the sixth alone.
    EXPECT_EQ(other.changed, (std::vector<int>{0, 1, 2, 3, 4}));
    ASSERT_TRUE(other.LoadPreset(0));
    EXPECT_EQ(other.Param(0)->Value(), 2.0);
    // Still the 7 from the project state, not the 9 given to AddPreset.
    EXPECT_EQ(other.Param(5)->Value(), 7.0);

    // A blob without records (as the first release writes) gives the record's setting its
    // default; one too short for the chunk and flag changes nothing.
    ASSERT_TRUE(other.LoadProjectState(saved.Data(), 44));
    EXPECT_EQ(other.Param(5)->Value(), 1.0);
    // The blob holds 1.0 for this parameter, so a partial load would show. 43 bytes is one short
    // of the 40 + 4 needed.
    other.Param(0)->SetValue(3.0);
    EXPECT_FALSE(other.LoadProjectState(saved.Data(), 43));
    EXPECT_EQ(other.Param(0)->Value(), 3.0);
}

TEST(PlugBase, LatencyChangeMovesTheBypassDelayAndLeavesOneNotice)
{
    TestPlug plug;
    plug.CreateBypassDelayLine();
    plug.ReserveLatency(8);
    plug.ChangeLatency(3);
    EXPECT_EQ(plug.LatencySamples(), 3);
    // Taking the notice clears it, so one change is reported once.
    EXPECT_TRUE(plug.TakeLatencyNotice());
    EXPECT_FALSE(plug.TakeLatencyNotice());
    plug.ChangeLatency(3); // no change, no notice
    EXPECT_FALSE(plug.TakeLatencyNotice());

    plug.SetMaxBlockSize(8);
    // The output starts at −1, a value the delay can't produce from this input, so an unwritten
    // sample would be noticed.
    std::vector<double> in = {1, 2, 3, 4, 5, 6, 7, 8}, out(8, -1.0);
    double* ins[] = {in.data()};
    double* outs[] = {out.data()};
    plug.ConnectInputChannels(0, 1, true);
    plug.ConnectOutputChannels(0, 1, true);
    plug.BindInputBuffers(0, 1, ins);
    plug.BindOutputBuffers(0, 1, outs);
    plug.BypassBlock(8);
    // With a latency of 3 the block opens with three samples of silence and then plays the input
    // from its start; 6, 7 and 8 don't come out in this block.
    EXPECT_EQ(out, (std::vector<double>{0, 0, 0, 1, 2, 3, 4, 5}));
}
