#pragma once
#include <array>
#include <atomic>
#include <cstdint>

// The editor's parameter events on their way to the host: the main thread (the one producer)
// pushes, whoever currently plays the audio-thread role (process, or flush) pops; the two never
// wait for each other. A fixed ring of kCapacity entries, no allocation: a full queue refuses the
// event (the value itself has reached the effect already; the host only misses that report).
class IParamEventQueue
{
public:
    enum class Kind : std::uint8_t
    {
        kValue,        // a new plain value
        kGestureBegin, // a drag starts
        kGestureEnd,   // and ends
    };
    struct Entry
    {
        Kind kind = Kind::kValue;
        std::uint32_t paramId = 0;
        double value = 0.0; // plain; only for kValue
    };
    static constexpr std::uint32_t kCapacity = 1024;

    // [producer] False, storing nothing, when the queue is full.
    bool Push(const Entry& entry)
    {
        const std::uint32_t tail = writeIndex.load(std::memory_order_relaxed);
        if (tail - readIndex.load(std::memory_order_acquire) >= kCapacity)
            return false;
        slots[tail % kCapacity] = entry;
        writeIndex.store(tail + 1, std::memory_order_release);
        return true;
    }
    // [consumer] The oldest entry into `entry`; false when the queue is empty.
    bool Pop(Entry& entry)
    {
        const std::uint32_t head = readIndex.load(std::memory_order_relaxed);
        if (head == writeIndex.load(std::memory_order_acquire))
            return false;
        entry = slots[head % kCapacity];
        readIndex.store(head + 1, std::memory_order_release);
        return true;
    }
    // [any thread] A snapshot: nothing waiting when it was read.
    bool Empty() const
    {
        return readIndex.load(std::memory_order_acquire) ==
               writeIndex.load(std::memory_order_acquire);
    }

private:
    std::array<Entry, kCapacity> slots{};
    // Free-running counters (they wrap at 2^32, a multiple of the capacity).
    std::atomic<std::uint32_t> writeIndex{0};
    std::atomic<std::uint32_t> readIndex{0};
};
