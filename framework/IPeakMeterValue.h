#pragma once
#include <atomic>

// A reading the audio thread publishes for the editor: the largest value (0 and up; what it
// measures is the publisher's and the reader's business) since the editor last took it. One atomic
// each way, so the audio thread never waits, allocates or calls into the editor; shared
// (std::shared_ptr) by the plug-in and the control that shows it.
//
// 1. [audio thread] While Listening(), each block Publishes its largest value: the held value
//    rises to it (one compare-and-swap when it is larger, one load otherwise).
// 2. [UI thread] Each timer tick Takes the held value, which leaves 0 behind.
// 3. [main thread] The plug-in turns listening on while an editor window is open, so that a
//    closed editor costs the audio thread one relaxed load per block.
class IPeakMeterValue
{
public:
    void Publish(float value)
    {
        float held = peak.load(std::memory_order_relaxed);
        while (value > held && !peak.compare_exchange_weak(held, value, std::memory_order_release,
                                                           std::memory_order_relaxed))
        {
        }
    }
    float Take() { return peak.exchange(0.0f, std::memory_order_acquire); }

    bool Listening() const { return listening.load(std::memory_order_relaxed); }
    void SetListening(bool on) { listening.store(on, std::memory_order_relaxed); }

private:
    std::atomic<float> peak{0.0f};
    std::atomic<bool> listening{false};
};
