/*
 * Runs plug-in instances through seeded random scenes on several threads at once, then judges the
 * run by its failures, its memory growth and a replay. Soak::Run starts one audio thread per
 * instance, a state thread and an editor thread, and compares figures taken at two checkpoints.
 * ScenePlayer turns scene steps into host calls and folds the output into a digest. Instance 0 is
 * the reference: it gets no edits and no loads from the state thread, so a fresh instance given
 * the same steps must reach the same digest. The mainThread mutex plays the host's main thread;
 * audio blocks run outside it.
 */
#include "Soak.h"

#include "Sanitizers.h"
#include "vst3host/HostStream.h"
#include "vst3host/HostText.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <thread>

#if defined(SOAK_SANITIZER)
// The heap's live bytes, from the sanitizer runtime (its header is not installed with every
// compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#if defined(_WIN32)
#include <windows.h>
// windows.h before psapi.h
#include <psapi.h>
#else
#include <unistd.h>
#endif

using namespace Steinberg;

namespace soak
{
namespace
{
// Later failures are still counted, and so still decide the exit code, but are not printed.
constexpr int kDescribedFailures = 20;
constexpr int kStateBytes = 44; // five little-endian doubles and a 32-bit bypass flag
// With the ceiling away from its defaults, its record follows: tag, length, mode and level.
constexpr int kCeilingRecordBytes = 8 + 16;
// Samples per second of the reference instance: fifty times real time at 48 kHz, so that its
// replay afterwards takes a fraction of the run.
constexpr double kReferenceRate = 50 * 48000.0;

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double MiB(std::uint64_t bytes)
{
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// FNV-1a over the bytes, continuing from `hash`.
std::uint64_t Fold(std::uint64_t hash, const void* bytes, std::size_t size)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    // Unsigned overflow wraps, as the hash needs. Folding a buffer in pieces gives the same value
    // as folding it at once, so the digest can grow step by step.
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ p[i]) * 0x100000001B3ull;
    return hash;
}

// The parameters a host would find for a scene: every one that is neither the bypass switch nor
// the preset selector, and those two by their flags.
SceneParams FindSceneParams(const vst3host::Vst3Plugin& plugin)
{
    SceneParams found;
    for (const Vst::ParameterInfo& info : plugin.Parameters())
    {
        // The bypass flag is tested first, so a parameter carrying both flags is taken as the
        // bypass. Plain parameters beyond kMaxPlain are left out of the scene.
        if ((info.flags & Vst::ParameterInfo::kIsBypass) != 0)
            found.bypass = info.id;
        else if ((info.flags & Vst::ParameterInfo::kIsProgramChange) != 0)
            found.preset = info.id;
        else if (found.plainCount < SceneParams::kMaxPlain)
            found.plain[found.plainCount++] = info.id;
        // Apart from the chain above: the same id can also stand in the plain list.
        if (vst3host::Utf16ToUtf8(info.title) == "Softness")
            found.softness = info.id;
    }
    return found;
}
} // namespace

// Called from several threads. The lock covers the count and the print, so the numbers on stderr
// come out in order.
void Failures::Add(const std::string& what)
{
    std::lock_guard<std::mutex> guard(lock);
    if (++count <= kDescribedFailures)
        std::fprintf(stderr, "zarvo-soak: FAILURE %" PRId64 ": %s\n", count, what.c_str());
}

std::int64_t Failures::Count() const
{
    std::lock_guard<std::mutex> guard(lock);
    return count;
}

// A full queue drops the edit instead of waiting or growing, so the caller is held up by no more
// than the lock.
void EditQueue::Push(Vst::ParamID id, double value)
{
    std::lock_guard<std::mutex> guard(lock);
    if (count < kCapacity)
        entries[count++] = {id, value};
}

ScenePlayer::ScenePlayer(vst3host::Vst3Plugin& target, const SceneParams& params,
                         std::uint64_t seed, int index, Failures& faults, Figures* counts)
    : plugin(target), scene(seed, index, params), failures(faults), figures(counts),
      instance(index), in64(Scene::kLongestBlock), out64(Scene::kLongestBlock),
      in32(Scene::kLongestBlock), out32(Scene::kLongestBlock),
      inputChanges(vst3host::MakeHostObject<vst3host::HostParameterChanges>(
          SceneParams::kMaxPlain + 2, SceneStep::kMaxPoints + 8)),
      outputChanges(vst3host::MakeHostObject<vst3host::HostParameterChanges>(
          SceneParams::kMaxPlain + 2, SceneStep::kMaxPoints + 8))
{
    // `data` is wired up once and points at this object's own buses, change lists and context, so
    // the player must stay where it was constructed. The sample buffers already take the longest
    // block, and later blocks only rewrite their contents.
    in64Channel = in64.data();
    out64Channel = out64.data();
    in32Channel = in32.data();
    out32Channel = out32.data();
    inBus.numChannels = 1;
    outBus.numChannels = 1;
    data.numInputs = 1;
    data.numOutputs = 1;
    data.inputs = &inBus;
    data.outputs = &outBus;
    data.inputParameterChanges = inputChanges.get();
    data.outputParameterChanges = outputChanges.get();
    data.processContext = &context;
    // Keeps the vector from reallocating in the middle of a run for the first 1024 segments.
    segments.reserve(1024);
}

// Must succeed before the first Step. The first setup comes from the scene as well, so a replay
// with the same seed and index begins in the same configuration.
bool ScenePlayer::Start(std::string& error)
{
    setup = scene.First();
    context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kContTimeValid;
    context.sampleRate = setup.rate;
    return plugin.Setup(setup.rate, setup.maxBlock, setup.sampleSize, error);
}

// Plays one scene step. A block runs without the main-thread lock, since a host processes audio
// beside its main thread; the other kinds are main-thread calls and take it. The replay passes
// null for both arguments, because nothing else touches its instance.
void ScenePlayer::Step(std::mutex* mainThread, EditQueue* edits)
{
    scene.Next(step);
    if (step.kind == SceneStep::kBlock)
    {
        Block(step, edits);
    }
    else
    {
        // An empty unique_lock owns nothing, so without a mutex the calls below simply run
        // unlocked.
        std::unique_lock<std::mutex> guard;
        if (mainThread != nullptr)
            guard = std::unique_lock<std::mutex>(*mainThread);
        switch (step.kind)
        {
        case SceneStep::kSetup:
        {
            std::string error;
            // Render is chosen by this copy's sample size, so it has to change together with the
            // plug-in's own setup.
            setup = step.setup;
            context.sampleRate = setup.rate;
            if (!plugin.Setup(setup.rate, setup.maxBlock, setup.sampleSize, error))
                Fail(error);
            break;
        }
        case SceneStep::kProcessingPause:
            plugin.Processor()->setProcessing(false);
            plugin.Processor()->setProcessing(true);
            break;
        case SceneStep::kActivePause:
            // VST 3 wants processing off before the component is deactivated, and on again only
            // after it is active.
            plugin.Processor()->setProcessing(false);
            if (plugin.Component()->setActive(false) != kResultOk ||
                plugin.Component()->setActive(true) != kResultOk)
                Fail("setActive failed");
            plugin.Processor()->setProcessing(true);
            break;
        default:
        {
            // The remaining kind saves the component's state and loads it straight back. A state
            // is 44 bytes, or 68 with the ceiling record (44 + 24); another size is a failure and
            // is not loaded.
            std::vector<std::uint8_t> state;
            if (plugin.GetState(vst3host::Vst3StateSide::kComponent, state) != kResultOk ||
                (state.size() != kStateBytes && state.size() != kStateBytes + kCeilingRecordBytes))
                Fail("getState failed between blocks");
            else if (plugin.SetState(vst3host::Vst3StateSide::kComponent, state) != kResultOk)
                Fail("setState of its own state failed between blocks");
            else if (figures != nullptr)
                ++figures->roundTrips;
            break;
        }
        }
    }
    // The kind goes in even for steps that render nothing, so that pauses, setups and round trips
    // leave their mark on the digest too.
    digest = Fold(digest, &step.kind, sizeof step.kind);
    // The digest is cumulative, so the first segment that differs between two runs tells roughly
    // where they parted.
    if (++steps % kSegment == 0)
        segments.push_back(digest);
}

// Renders one block: the scene's parameter points go in first, then the editor's edits, then the
// input signal, and the plug-in's own parameter output is checked last. Both change lists are
// emptied first, or points of the previous block would be sent or judged again.
void ScenePlayer::Block(const SceneStep& block, EditQueue* edits)
{
    inputChanges->Clear();
    outputChanges->Clear();
    for (int p = 0; p < block.pointCount; ++p)
    {
        const ParamPoint& point = block.points[p];
        inputChanges->AddChange(point.id, point.offset, point.value);
    }
    int changes = block.pointCount;
    if (edits != nullptr)
    {
        edits->Drain(
            [&](Vst::ParamID id, double value)
            {
                // An edit carries no sample position, so it is placed at the first frame of the
                // block.
                inputChanges->AddChange(id, 0, value);
                ++changes;
            });
    }
    // The input is always made in double precision; Render narrows it when the plug-in runs in 32
    // bits.
    scene.Input(in64.data(), block.frames);
    if (setup.sampleSize == Vst::kSample32)
        Render<float>(block.frames);
    else
        Render<double>(block.frames);

    // What the plug-in told the host with the block (a preset's values): finite, in [0, 1].
    for (int32 q = 0; q < outputChanges->getParameterCount(); ++q)
    {
        Vst::IParamValueQueue* queue = outputChanges->getParameterData(q);
        for (int32 p = 0; queue != nullptr && p < queue->getPointCount(); ++p)
        {
            int32 offset = 0;
            Vst::ParamValue value = 0.0;
            queue->getPoint(p, offset, value);
            // The offset must lie inside the block: with 64 frames, 63 passes and 64 is a failure.
            // The value test is written as a negation around isfinite, so NaN fails as well.
            if (!(std::isfinite(value) && value >= 0.0 && value <= 1.0) || offset < 0 ||
                offset >= block.frames)
                Fail("an output parameter change of parameter " +
                     std::to_string(queue->getParameterId()) + " to " + std::to_string(value) +
                     " at " + std::to_string(offset));
        }
    }
    // The player's own count goes on in a replay too, while the shared figures are left alone
    // there because `figures` is null.
    samples += block.frames;
    if (figures != nullptr)
    {
        ++figures->blocks;
        figures->samples += block.frames;
        figures->paramChanges += changes;
    }
}

// Processes one block in the given sample type, checks that the output is finite and folds it into
// the digest.
template <typename Sample> void ScenePlayer::Render(int32 frames)
{
    Sample* out = nullptr;
    // Decided at compile time because `out` has only one type: assigning the other buffer's
    // pointer to it would not compile.
    if constexpr (sizeof(Sample) == sizeof(float))
    {
        for (int32 i = 0; i < frames; ++i)
            in32[static_cast<std::size_t>(i)] =
                static_cast<float>(in64[static_cast<std::size_t>(i)]);
        // The 32- and 64-bit channel pointers share storage in the SDK's bus struct, so they are
        // set again for each block; a setup step may have changed the sample size since the last
        // one.
        inBus.channelBuffers32 = &in32Channel;
        outBus.channelBuffers32 = &out32Channel;
        out = out32.data();
    }
    else
    {
        inBus.channelBuffers64 = &in64Channel;
        outBus.channelBuffers64 = &out64Channel;
        out = out64.data();
    }
    data.symbolicSampleSize = setup.sampleSize;
    data.numSamples = frames;
    if (plugin.Processor()->process(data) != kResultOk)
        Fail("process failed");
    // Advanced after the call, so that process sees the position of the block's first sample.
    context.projectTimeSamples += frames;
    context.continousTimeSamples += frames;
    for (int32 i = 0; i < frames; ++i)
    {
        if (!std::isfinite(out[i]))
        {
            // One report per block is enough: a filter gone to NaN would otherwise fail on each
            // remaining sample.
            Fail("output sample " + std::to_string(i) + " of a " + std::to_string(frames) +
                 "-frame block is " + std::to_string(static_cast<double>(out[i])));
            break;
        }
    }
    // Folds the raw bytes, so even a difference in the last bit, or between 0 and -0, changes the
    // digest.
    digest = Fold(digest, out, sizeof(Sample) * static_cast<std::size_t>(frames));
}

void ScenePlayer::Fail(const std::string& what)
{
    // `steps` grows at the end of a step, so the number counts from zero and names the step being
    // played.
    failures.Add("instance " + std::to_string(instance) + ", step " + std::to_string(steps) + ": " +
                 what);
}

// Returns what is wrong with a saved state, or an empty string. The limits are plain values in the
// order of the scene's plain parameters, which must be the order of the doubles in the blob. Of a
// ceiling record at the end only the length is checked.
std::string ValidState(const std::vector<std::uint8_t>& blob, const std::vector<double>& minima,
                       const std::vector<double>& maxima)
{
    // The layout has room for five doubles, so limits beyond the fifth are not used. Five values
    // give 5 * 8 + 4 = 44 bytes.
    const std::size_t values = std::min<std::size_t>(minima.size(), 5);
    if (blob.size() != values * 8 + 4 && blob.size() != values * 8 + 4 + kCeilingRecordBytes)
        return "a state of " + std::to_string(blob.size()) + " bytes";
    for (std::size_t i = 0; i < values; ++i)
    {
        // Put together byte by byte, so the result does not depend on the machine's byte order.
        // The value 1.0 is saved as six zero bytes, then F0 and 3F, and becomes
        // 0x3FF0000000000000.
        std::uint64_t bits = 0;
        for (int b = 0; b < 8; ++b)
            bits |= static_cast<std::uint64_t>(blob[i * 8 + static_cast<std::size_t>(b)])
                    << (8 * b);
        double v = 0.0;
        std::memcpy(&v, &bits, sizeof v);
        if (!(std::isfinite(v) && v >= minima[i] && v <= maxima[i]))
            return "parameter " + std::to_string(i) + " saved as " + std::to_string(v);
    }
    std::uint32_t bypass = 0;
    for (int b = 0; b < 4; ++b)
        bypass |= static_cast<std::uint32_t>(blob[values * 8 + static_cast<std::size_t>(b)])
                  << (8 * b);
    // The flag is a whole 32-bit word: 01 00 00 00 reads as 1 and passes, 00 01 00 00 reads as 256
    // and fails.
    if (bypass > 1)
        return "a bypass flag of " + std::to_string(bypass);
    return {};
}

// Picks an editor's next turn. A closed one opens with a chance of 0.3, so it waits a few turns on
// average; an open one closes with a chance of 0.01, so it is used for about a hundred turns.
EditorTurn NextEditorTurn(SceneRandom& random, bool open, bool reference)
{
    EditorTurn turn;
    if (!open)
        turn.kind = random.Chance(0.3) ? EditorTurn::kOpen : EditorTurn::kWait;
    else if (random.Chance(0.01))
        turn.kind = EditorTurn::kClose;
    else
        turn.kind = EditorTurn::kUse;
    // One to six inputs. The reference's editor gets no events drawn for it, because an edit from
    // a hand could not be repeated in the replay.
    if (turn.kind == EditorTurn::kUse && !reference)
        turn.events = 1 + random.Below(6);
    return turn;
}

Soak::Soak(const Options& settings, InstanceFactory make)
    : options(settings), factory(std::move(make))
{
}

// Returns 0 for a run without failures, 1 when there were some, and 2 when the instances could not
// be made.
int Soak::Run()
{
    std::string error;
    if (!MakeInstances(error))
    {
        std::fprintf(stderr, "zarvo-soak: %s\n", error.c_str());
        return 2;
    }
    const auto start = Clock::now();
    // A fifth of the run, held between 2 and 60 seconds: a run of 100 s warms up for 20 s, one of
    // 600 s for 60 s, one of 5 s for 2 s.
    const double warmUp = std::min(60.0, std::max(2.0, options.seconds / 5.0));
    std::unique_ptr<EditorDriver> driver = MakeEditorDriver();
    std::vector<std::thread> threads;
    // The lambda's reference leads to the element inside `instances`, which therefore must not
    // change until the threads are joined.
    for (const std::unique_ptr<Instance>& instance : instances)
        threads.emplace_back([this, &instance] { AudioThread(*instance); });
    threads.emplace_back([this] { StateThread(); });
    std::thread ui([this, &driver] { driver->Run(*this); });

    // A run shorter than its warm-up sleeps only for its own length.
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(warmUp, options.seconds)));
    // The checkpoint comes before the memory is read, so that both readings follow a moment when
    // the editors were closed.
    const GuiCounts before = Checkpoint();
    const std::uint64_t residentBefore = ResidentBytes();
    const std::int64_t heapBefore = LiveHeapBytes();
    std::uint64_t peak = residentBefore;
    while (SecondsSince(start) < options.seconds)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
        // Sampled four times a second from the end of the warm-up on, so a shorter spike can go
        // unseen.
        peak = std::max(peak, ResidentBytes());
    }
    // Has to come before `stop` is set: a stopped editor thread leaves its loop when no checkpoint
    // is pending, and a later request would wait out its full time.
    const GuiCounts after = Checkpoint();
    const std::uint64_t residentAfter = ResidentBytes();
    const std::int64_t heapAfter = LiveHeapBytes();
    const double elapsed = SecondsSince(start);
    stop = true;
    // Once these threads and the editor thread are joined, the checkers, players and digests below
    // can be read without locks.
    for (std::thread& thread : threads)
        thread.join();
    ui.join();

    vst3host::HostGestureChecker::Counts notices;
    for (const std::unique_ptr<Instance>& instance : instances)
    {
        // The editor thread closed its editors before it ended, so a gesture still open was never
        // finished. The checker is asked before its breaks are read, so that anything it notes
        // here is included.
        instance->checker->ExpectNoOpenGesture("at the end");
        if (instance->checker->Breaks() > 0)
            failures.Add(
                "instance " + std::to_string(instance->index) + ": " +
                std::to_string(instance->checker->Breaks()) +
                " breaks of the gesture rules, the first: " + instance->checker->FirstBreak());
        const vst3host::HostGestureChecker::Counts c = instance->checker->Totals();
        notices.begins += c.begins;
        notices.performs += c.performs;
        notices.performsOutsideGesture += c.performsOutsideGesture;
        notices.ends += c.ends;
        notices.menuRequests += c.menuRequests;
    }

    // Resident memory after the warm-up may grow by this much (allocator caches, the sanitizer's
    // own bookkeeping settling); a leak of a few bytes per block or edit grows by far more.
    // ThreadSanitizer's shadow memory grows with every address the program touches, so there
    // only the heap is held to its bound.
    const std::uint64_t bound = 16ull << 20;
    // Tighter than the resident bound, because the sanitizer counts only live allocations, not
    // pages an allocator keeps for reuse.
    const std::int64_t heapBound = 4 << 20;
#if defined(SOAK_TSAN)
    const char* const unchecked = ", not checked under ThreadSanitizer";
#else
    const char* const unchecked = "";
    // Written as a sum because the values are unsigned: if memory shrank, the difference would
    // wrap to a huge number and look like growth.
    if (residentAfter > residentBefore + bound)
        failures.Add("resident memory grew by more than its bound");
#endif
    std::printf("zarvo-soak: resident memory %.1f MiB after the %.0f s warm-up, %.1f MiB at the "
                "end (%+.1f MiB, bound +%.0f MiB%s), peak %.1f MiB\n",
                MiB(residentBefore), warmUp, MiB(residentAfter),
                MiB(residentAfter) - MiB(residentBefore), MiB(bound), unchecked, MiB(peak));
    // Negative in a build without a sanitizer, which has no heap figure to compare.
    if (heapBefore >= 0)
    {
        std::printf("zarvo-soak: live heap %.2f MiB after the warm-up, %.2f MiB at the end "
                    "(bound +%.0f MiB)\n",
                    MiB(static_cast<std::uint64_t>(heapBefore)),
                    MiB(static_cast<std::uint64_t>(heapAfter)), MiB(heapBound));
        if (heapAfter > heapBefore + heapBound)
            failures.Add("the live heap grew by more than its bound");
    }
    // A negative count means that no such objects were counted, and the comparison is left out.
    if (before.gdiObjects >= 0)
    {
        // Wine's cache of window DCs may still grow by a few after the warm-up (see
        // WindowEditors.cpp), and so may the editor's process-wide font cache: on a slow
        // machine the warm-up's few editor cycles may not yet have drawn every text style (the
        // ceiling's texts only show while it is on), and each style's font is made once. A leak
        // per editor cycle passes both bounds within the run's cycles; USER objects must be
        // where they were.
        constexpr int kWindowDcSlack = 16;
        constexpr int kFontCacheSlack = 8;
        std::printf("zarvo-soak: with every editor closed: GDI objects %d after the warm-up, %d at "
                    "the end (bound +%d); window DCs and regions %d, %d (bound +%d); USER objects "
                    "%d, %d\n",
                    before.gdiObjects, after.gdiObjects, kFontCacheSlack, before.windowDcs,
                    after.windowDcs, kWindowDcSlack, before.userObjects, after.userObjects);
        // GDI objects and window DCs may only grow within their slack, but USER objects must match
        // exactly, so even fewer of them is a failure.
        if (after.gdiObjects > before.gdiObjects + kFontCacheSlack ||
            after.userObjects != before.userObjects ||
            after.windowDcs > before.windowDcs + kWindowDcSlack)
            failures.Add("GDI or USER objects left behind");
    }
    std::printf("zarvo-soak: edit notices: %" PRId64 " beginEdit, %" PRId64 " performEdit (%" PRId64
                " outside a gesture), %" PRId64 " endEdit, %" PRId64 " context-menu requests\n",
                notices.begins, notices.performs, notices.performsOutsideGesture, notices.ends,
                notices.menuRequests);
    std::string replay;
    // The front instance is the reference, the first one made. Its report is printed below whether
    // it matched or not.
    if (!Replay(*instances.front(), replay))
        failures.Add(replay);
    std::printf("zarvo-soak: %s\n", replay.c_str());
    // Read after the replay, so that a mismatch there also reaches the exit code.
    const std::int64_t failed = failures.Count();
    std::printf("zarvo-soak: %zu instances, %.0f s, seed %" PRIu64 ": %" PRId64 " blocks, %" PRId64
                " samples, %" PRId64 " parameter changes, %" PRId64 " state round trips, %" PRId64
                " editor cycles, %" PRId64 " editor inputs, %" PRId64 " failures\n",
                instances.size(), elapsed, options.seed, figures.blocks.load(),
                figures.samples.load(), figures.paramChanges.load(), figures.roundTrips.load(),
                figures.editorCycles.load(), figures.inputs.load(), failed);
    // Flushed before the plug-ins are torn down, so that the summary is out even if the teardown
    // ends the process.
    std::fflush(stdout);
    instances.clear();
    return failed == 0 ? 0 : 1;
}

bool Soak::CheckpointWanted()
{
    std::lock_guard<std::mutex> guard(checkpointLock);
    return checkpointWanted;
}

// The counts are stored under the same lock as the flags, so the thread woken in Checkpoint finds
// them complete.
void Soak::CheckpointDone(const GuiCounts& counts)
{
    std::lock_guard<std::mutex> guard(checkpointLock);
    checkpointWanted = false;
    checkpointDone = true;
    checkpointCounts = counts;
    checkpointChanged.notify_all();
}

// Makes at least one instance, even when the options ask for none, and starts each player here,
// before any thread exists. The first failure ends it with `error` set.
bool Soak::MakeInstances(std::string& error)
{
    for (int i = 0; i < std::max(1, options.instances); ++i)
    {
        auto instance = std::make_unique<Instance>();
        instance->index = i;
        instance->reference = i == 0;
        instance->plugin = factory(error);
        if (!instance->plugin)
            return false;
        vst3host::Vst3Plugin& plugin = *instance->plugin;
        // Taken from the first instance and used for all, as they come from the same factory.
        if (i == 0)
            params = FindSceneParams(plugin);
        instance->checker = vst3host::MakeHostObject<vst3host::HostGestureChecker>();
        // The unique_ptr is moved into the vector below, but the object itself stays put, so the
        // sink holds the plain pointer. Through it an edit in the editor reaches the queue that
        // the instance's own audio thread drains.
        Instance* raw = instance.get();
        instance->checker->SetPerformSink([raw](Vst::ParamID id, double value)
                                          { raw->edits.Push(id, value); });
        plugin.Controller()->setComponentHandler(instance->checker.get());
        for (int p = 0; p < params.plainCount; ++p)
        {
            // The plain values at normalized 0 and 1 are the limits ValidState holds a saved state
            // to, in the same order.
            instance->minima.push_back(plugin.NormalizedToPlain(params.plain[p], 0.0));
            instance->maxima.push_back(plugin.NormalizedToPlain(params.plain[p], 1.0));
        }
        instance->player =
            std::make_unique<ScenePlayer>(plugin, params, options.seed, i, failures, &figures);
        if (!instance->player->Start(error))
            return false;
        instances.push_back(std::move(instance));
    }
    return true;
}

void Soak::AudioThread(Instance& instance)
{
    // The reference drains no edits: their timing depends on the threads and could not be
    // replayed.
    EditQueue* edits = instance.reference ? nullptr : &instance.edits;
    // The reference is paced from here: after 10 s it may have rendered 50 * 48000 * 10 =
    // 24,000,000 samples, and while it is ahead of that it sleeps a millisecond at a time.
    const auto start = Clock::now();
    while (!Stopping())
    {
        instance.player->Step(&mainThread, edits);
        // The reference keeps to kReferenceRate, so that its replay afterwards stays short; the
        // others run as fast as they can.
        while (instance.reference && !Stopping() &&
               static_cast<double>(instance.player->Samples()) >
                   kReferenceRate * SecondsSince(start))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Saves and loads states on random instances while their audio runs, as a host does from its main
// thread. The reference is only read, never loaded.
void Soak::StateThread()
{
    // The constant gives this thread its own random sequence from the run's one seed.
    SceneRandom random(options.seed ^ 0x5354415445ull);
    std::vector<std::uint8_t> blob;
    while (!Stopping())
    {
        Instance& instance =
            *instances[static_cast<std::size_t>(random.Below(static_cast<int>(instances.size())))];
        vst3host::Vst3Plugin& plugin = *instance.plugin;
        const auto side = random.Chance(0.5) ? vst3host::Vst3StateSide::kComponent
                                             : vst3host::Vst3StateSide::kController;
        const auto fail = [&](const std::string& what)
        { failures.Add("instance " + std::to_string(instance.index) + ", state thread: " + what); };
        // Leaves the state it read in `blob`, from which the loads below start. Both sides are
        // held to the same layout.
        const auto check = [&](const char* when)
        {
            if (plugin.GetState(side, blob) != kResultOk)
                fail(std::string("getState failed ") + when);
            else if (const std::string wrong = ValidState(blob, instance.minima, instance.maxima);
                     !wrong.empty())
                fail(wrong + " " + when);
        };
        {
            // Held over the check, the load and the second check, so that no editor event or setup
            // step comes in between. Audio blocks do not take this lock and go on meanwhile.
            std::lock_guard<std::mutex> guard(mainThread);
            check("while audio runs");
            if (!instance.reference)
            {
                // Loads of every kind, and a value stored by the host's own controls.
                const int kind = random.Below(6);
                // Kind 0 loads this copy unchanged, 1 a component state saved from a random
                // instance, 2 a shortened one, 3 random bytes of the same length, 4 reads the copy
                // through a failing stream, and 5 sets a parameter instead.
                std::vector<std::uint8_t> load = blob;
                if (kind == 1)
                {
                    const Instance& other = *instances[static_cast<std::size_t>(
                        random.Below(static_cast<int>(instances.size())))];
                    other.plugin->GetState(vst3host::Vst3StateSide::kComponent, load);
                }
                else if (kind == 2)
                {
                    // Gives 0 to 43 bytes, always less than the smallest whole state of 44.
                    load.resize(static_cast<std::size_t>(random.Below(kStateBytes)));
                }
                else if (kind == 3)
                {
                    for (std::uint8_t& byte : load)
                        byte = static_cast<std::uint8_t>(random.Next());
                }
                if (kind <= 3)
                {
                    const tresult answer = plugin.SetState(side, load);
                    // Only whole saved states have to be accepted. Cut or random bytes may be
                    // refused or taken, as long as the check afterwards finds valid values.
                    if (kind <= 1 && answer != kResultOk)
                        fail("setState of a saved state failed");
                    ++figures.roundTrips;
                }
                else if (kind == 4)
                {
                    auto stream = vst3host::MakeHostObject<vst3host::HostStream>(load);
                    stream->SetReadFault(random.Below(kStateBytes + 1),
                                         random.Chance(0.5)
                                             ? vst3host::HostStream::ReadFault::kReportFailure
                                             : vst3host::HostStream::ReadFault::kDeliverNothing);
                    // The answer is not looked at, since a load whose stream fails may be refused;
                    // the check below decides.
                    if (side == vst3host::Vst3StateSide::kComponent)
                        plugin.Component()->setState(stream.get());
                    else
                        plugin.Controller()->setState(stream.get());
                    ++figures.roundTrips;
                }
                else if (params.plainCount > 0)
                {
                    plugin.Controller()->setParamNormalized(
                        params.plain[random.Below(params.plainCount)], random.Unit());
                }
                check("after a load");
            }
        }
        // Slept outside the lock, which leaves the other threads room to take it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Asks the editor thread to close its editors and waits for its answer.
GuiCounts Soak::Checkpoint()
{
    std::unique_lock<std::mutex> guard(checkpointLock);
    checkpointWanted = true;
    checkpointDone = false;
    // The wait gives up the lock, which the editor thread needs to see the request and to answer
    // it. After 60 s without an answer the run goes on with a failure noted and the counts stored
    // last.
    if (!checkpointChanged.wait_for(guard, std::chrono::seconds(60),
                                    [this] { return checkpointDone; }))
        failures.Add("the editor thread did not answer a checkpoint within 60 s");
    return checkpointCounts;
}

// Plays the reference's steps again on a fresh instance, alone on this thread, and compares the
// digests. `report` is filled in each case.
bool Soak::Replay(const Instance& reference, std::string& report)
{
    std::string error;
    std::unique_ptr<vst3host::Vst3Plugin> fresh = factory(error);
    // Kept apart from the run's failures, so that trouble in the replay adds a single failure
    // there, through the return value.
    Failures replayFailures;
    std::unique_ptr<ScenePlayer> player;
    if (fresh)
    {
        // Seed, index and parameters are the live player's, so the scene yields the same steps.
        // The null figures keep the replay out of the printed totals.
        player = std::make_unique<ScenePlayer>(*fresh, params, options.seed, reference.index,
                                               replayFailures, nullptr);
        if (!player->Start(error))
            fresh.reset();
    }
    if (!fresh)
    {
        report = "reference replay: no fresh instance (" + error + ")";
        return false;
    }
    const ScenePlayer& live = *reference.player;
    const auto start = Clock::now();
    // Exactly as many steps as the live player took, or the final digests could not be compared.
    for (std::int64_t s = 0; s < live.Steps(); ++s)
        player->Step(nullptr, nullptr);
    const double seconds = SecondsSince(start);
    const std::vector<std::uint64_t>& a = live.Segments();
    const std::vector<std::uint64_t>& b = player->Segments();
    const auto differs = std::mismatch(a.begin(), a.end(), b.begin(), b.end());
    char line[256];
    if (differs.first != a.end())
    {
        // Segment k closes after (k + 1) * kSegment steps. If segment 2 is the first to differ,
        // the first 2 * kSegment steps agreed and the outputs part somewhere after them.
        std::snprintf(line, sizeof line,
                      "reference replay of instance %d: differs from step %" PRId64 " on",
                      reference.index,
                      static_cast<std::int64_t>(differs.first - a.begin()) * ScenePlayer::kSegment);
        report = line;
        return false;
    }
    // The final digest covers the steps after the last full segment, which the comparison above
    // does not reach.
    const bool same = live.Digest() == player->Digest() && replayFailures.Count() == 0;
    std::snprintf(line, sizeof line,
                  "reference replay of instance %d: %" PRId64 " steps, %" PRId64
                  " samples in %.1f s, %s",
                  reference.index, live.Steps(), live.Samples(), seconds,
                  same ? "the same output bit for bit" : "a different output in the last steps");
    report = line;
    return same;
}

// Returns -1 without a sanitizer, which Run takes as no figure.
std::int64_t LiveHeapBytes()
{
#if defined(SOAK_SANITIZER)
    return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#else
    return -1;
#endif
}

// Returns 0 when the system gives no figure.
std::uint64_t ResidentBytes()
{
#if defined(_WIN32)
    PROCESS_MEMORY_COUNTERS counters{};
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters))
        return 0;
    return counters.WorkingSetSize;
#else
    std::FILE* file = std::fopen("/proc/self/statm", "r");
    if (file == nullptr)
        return 0;
    unsigned long long size = 0;
    unsigned long long resident = 0;
    const int read = std::fscanf(file, "%llu %llu", &size, &resident);
    std::fclose(file);
    // The first two fields of statm are the total and the resident size in pages: 2560 resident
    // pages of 4096 bytes make 10 MiB.
    return read == 2 ? resident * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE)) : 0;
#endif
}
} // namespace soak
