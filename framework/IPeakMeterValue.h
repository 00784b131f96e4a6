#pragma once
#include <atomic>
#if defined(__SSE__) || defined(_M_X64)
#include <xmmintrin.h>
#endif

// A reading the audio thread publishes for the editor: the largest value (0 and up; what it
// measures is the publisher's and the reader's business) since the editor last took it. One atomic
// each way, so the audio thread never waits, allocates or calls into the editor; shared
// (std::shared_ptr) by the plug-in and the control that shows it.
//
// 1. [audio thread, one at a time] While Listening(), each block Publishes its largest value:
//    the held value rises to it (one load and one store).
// 2. [UI thread] Each timer tick Takes the held value, which leaves 0 behind.
// 3. [main thread] The plug-in turns listening on while an editor window is open, so that a
//    closed editor costs the audio thread one relaxed load per block.
class IPeakMeterValue
{
public:
    void Publish(float value)
    {
        // One publisher at a time (the blocks hold the plug-in lock), so a plain store will do,
        // no read-modify-write, which on x86 would wait for every store of the block to drain.
        // And no branch: the value comes at the end of the block's longest chain of dependent
        // steps, and a mispredicted branch on it would throw away the work the core has begun
        // beyond it. A Take between the load and the store may see the value it took once more
        // at its next tick, when that is larger than what came since.
        const float held = peak.load(std::memory_order_relaxed);
        peak.store(Larger(value, held), std::memory_order_release);
    }
    float Take() { return peak.exchange(0.0f, std::memory_order_acquire); }

    bool Listening() const { return listening.load(std::memory_order_relaxed); }
    void SetListening(bool on) { listening.store(on, std::memory_order_relaxed); }

private:
    // value > held ? value : held (NaN keeps held), without a branch: compilers make the
    // expression a jump, the instruction does not.
    static float Larger(float value, float held)
    {
#if defined(__SSE__) || defined(_M_X64)
        return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(value), _mm_set_ss(held)));
#else
        return value > held ? value : held;
#endif
    }

    std::atomic<float> peak{0.0f};
    std::atomic<bool> listening{false};
};
