#pragma once
#include "SoakScene.h"
#include "vst3host/HostGestureChecker.h"
#include "vst3host/HostParameterChanges.h"
#include "vst3host/InterfacePtr.h"
#include "vst3host/Vst3Plugin.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The soak: several plug-in instances driven at once through the test host for a while, as a
// long evening in a host does, checked all the time.
//
// Threads:
// - one audio thread per instance plays the instance's scene (SoakScene.h): blocks through
//   process, and between blocks the calls a host makes with the audio stopped (set-ups,
//   setProcessing and setActive toggles, state round trips);
// - the state thread saves and loads states of every instance while audio runs (round trips,
//   other instances' states, truncated, garbage and failing streams) and stores values as a host
//   does;
// - the editor thread (the host's UI thread) opens and closes every instance's editor through
//   its view, feeds random mouse, wheel and key input and text entries to all but the reference
//   instance's, and draws them; what the editor tells the host (HostGestureChecker) goes back to
//   the instance's audio thread as the next block's parameter changes, as hosts do;
// - the main thread watches the time and the memory.
// A host makes its main-thread calls (set-up, state, views, the editor's input) on one thread,
// so the soak makes them one at a time under MainThread(); process and the editor's drawing run
// beside them.
//
// Instance 0 is the reference: nothing but its own audio thread changes it (its editor is only
// opened, closed and drawn, and its states only saved), so its output is replayed afterwards on
// a fresh instance without the other threads and must come out bit for bit the same. It runs at
// fifty times real time (48 kHz), the others as fast as they can.
namespace soak
{
struct Options
{
    double seconds = 20.0;
    std::uint64_t seed = 1;
    int instances = 4;
};

// [any thread] Counted; the first ones are described on standard error as they happen.
class Failures
{
public:
    void Add(const std::string& what);
    std::int64_t Count() const;

private:
    mutable std::mutex lock;
    std::int64_t count = 0;
};

// The summary's figures. [any thread]
struct Figures
{
    std::atomic<std::int64_t> blocks{0};
    std::atomic<std::int64_t> samples{0};
    std::atomic<std::int64_t> paramChanges{0};
    std::atomic<std::int64_t> roundTrips{0};
    std::atomic<std::int64_t> editorCycles{0};
    std::atomic<std::int64_t> inputs{0};
};

// Values the editor sent the host (performEdit), waiting for the instance's next block: a fixed
// ring, so neither side allocates; when it is full, values are dropped. [UI thread pushes, audio
// thread takes]
class EditQueue
{
public:
    void Push(Steinberg::Vst::ParamID id, double value);
    // Hands every waiting value to `take`; nothing when the other side holds the ring.
    template <typename Take> void Drain(Take take)
    {
        std::unique_lock<std::mutex> guard(lock, std::try_to_lock);
        if (!guard.owns_lock())
            return;
        for (int i = 0; i < count; ++i)
            take(entries[i].id, entries[i].value);
        count = 0;
    }

private:
    struct Entry
    {
        Steinberg::Vst::ParamID id;
        double value;
    };
    static constexpr int kCapacity = 256;
    std::mutex lock;
    Entry entries[kCapacity];
    int count = 0;
};

// Plays a scene on one plug-in: blocks through process (32- or 64-bit as set up) with the
// scene's parameter changes, and the calls between blocks. Checks every output sample (a finite
// number), every parameter change the plug-in reports (a finite value in [0, 1]) and every state
// it saves (ValidState), and folds the output into a digest, one per kSegment steps.
class ScenePlayer
{
public:
    static constexpr std::int64_t kSegment = 4096;

    ScenePlayer(vst3host::Vst3Plugin& plugin, const SceneParams& params, std::uint64_t seed,
                int instance, Failures& failures, Figures* figures);
    // Sets the plug-in up as the scene starts. False with `error` when it can't be.
    bool Start(std::string& error);
    // One step. `mainThread` (when given) is held around every call but process; `edits` (when
    // given) add their values to the block at offset 0.
    void Step(std::mutex* mainThread, EditQueue* edits);

    std::int64_t Steps() const { return steps; }
    std::int64_t Samples() const { return samples; }
    // The digest of every finished segment, then of the steps since.
    const std::vector<std::uint64_t>& Segments() const { return segments; }
    std::uint64_t Digest() const { return digest; }

private:
    void Block(const SceneStep& step, EditQueue* edits);
    template <typename Sample> void Render(Steinberg::int32 frames);
    void Fail(const std::string& what);

    vst3host::Vst3Plugin& plugin;
    Scene scene;
    Failures& failures;
    Figures* figures;
    const int instance;
    ProcessingSetup setup;
    SceneStep step;
    std::vector<double> in64;
    std::vector<double> out64;
    std::vector<float> in32;
    std::vector<float> out32;
    vst3host::InterfacePtr<vst3host::HostParameterChanges> inputChanges;
    vst3host::InterfacePtr<vst3host::HostParameterChanges> outputChanges;
    Steinberg::Vst::AudioBusBuffers inBus{};
    Steinberg::Vst::AudioBusBuffers outBus{};
    Steinberg::Vst::ProcessContext context{};
    Steinberg::Vst::ProcessData data{};
    double* in64Channel = nullptr;
    double* out64Channel = nullptr;
    float* in32Channel = nullptr;
    float* out32Channel = nullptr;
    std::int64_t steps = 0;
    std::int64_t samples = 0;
    std::uint64_t digest = 0;
    std::vector<std::uint64_t> segments;
};

// What a state blob must hold: one finite value inside its range per plug-in parameter (the
// plain ranges as the controller gives them), then a bypass flag of 0 or 1. Empty when valid,
// else what is wrong.
std::string ValidState(const std::vector<std::uint8_t>& blob, const std::vector<double>& minima,
                       const std::vector<double>& maxima);

// One plug-in instance under soak.
struct Instance
{
    int index = 0;
    bool reference = false;
    std::unique_ptr<vst3host::Vst3Plugin> plugin;
    vst3host::InterfacePtr<vst3host::HostGestureChecker> checker;
    EditQueue edits;
    std::unique_ptr<ScenePlayer> player;
    std::vector<double> minima; // plain ranges of the plug-in's parameters
    std::vector<double> maxima;
};

// Made by the platform's main: an initialised plug-in, or null with `error`.
using InstanceFactory = std::function<std::unique_ptr<vst3host::Vst3Plugin>(std::string& error)>;

// The counts of window-system objects, where there are such (-1 where not).
struct GuiCounts
{
    int gdiObjects = -1;
    int windowDcs = -1; // window DCs and their regions, where counted apart from gdiObjects
    int userObjects = -1;
};

// What the user does next with an editor: opens it (when closed, three turns in ten), closes it
// (one turn in a hundred), else uses it with one to six events (never the reference's).
struct EditorTurn
{
    enum Kind
    {
        kWait,
        kOpen,
        kClose,
        kUse,
    };
    Kind kind = kWait;
    int events = 0;
};
EditorTurn NextEditorTurn(SceneRandom& random, bool open, bool reference);

class Soak;

// The editors' side of the soak, one per platform: Run is the UI thread's whole life.
class EditorDriver
{
public:
    virtual ~EditorDriver() = default;
    // [UI thread] Until soak.Stopping(): opens, uses, draws and closes the editors, and answers
    // checkpoints (every editor closed, the counts taken). Every editor is closed when it returns.
    virtual void Run(Soak& soak) = 0;
};

std::unique_ptr<EditorDriver> MakeEditorDriver();

class Soak
{
public:
    Soak(const Options& options, InstanceFactory factory);

    // The whole soak; its report goes to standard output, the last line the summary. The
    // process's exit status: 0 without failures.
    int Run();

    // --- For the editor driver ----------------------------------------------------------------
    std::vector<std::unique_ptr<Instance>>& Instances() { return instances; }
    Figures& Counts() { return figures; }
    Failures& Faults() { return failures; }
    std::uint64_t Seed() const { return options.seed; }
    bool Stopping() const { return stop.load(std::memory_order_relaxed); }
    // Held around every call a host makes from its main thread.
    std::mutex& MainThread() { return mainThread; }
    // [UI thread] A checkpoint is asked for: every editor is to be closed, then CheckpointDone.
    bool CheckpointWanted();
    void CheckpointDone(const GuiCounts& counts);

private:
    bool MakeInstances(std::string& error);
    void AudioThread(Instance& instance);
    void StateThread();
    // [main thread] Asks the UI thread for a checkpoint and waits for it.
    GuiCounts Checkpoint();
    bool Replay(const Instance& reference, std::string& report);

    Options options;
    InstanceFactory factory;
    SceneParams params;
    std::vector<std::unique_ptr<Instance>> instances;
    Figures figures;
    Failures failures;
    std::atomic<bool> stop{false};
    std::mutex mainThread;
    std::mutex checkpointLock;
    std::condition_variable checkpointChanged;
    bool checkpointWanted = false;
    bool checkpointDone = false;
    GuiCounts checkpointCounts;
};

// Resident memory of this process in bytes (0 when unknown).
std::uint64_t ResidentBytes();
// The heap's live bytes in a sanitizer build, else -1.
std::int64_t LiveHeapBytes();
} // namespace soak
