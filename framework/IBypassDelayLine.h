#pragma once
#include <cstdint>
#include <vector>

// Delays the input channels by a fixed number of samples, so that a bypassed plug-in with a
// latency keeps its output aligned with its processed output. Channel c of the memory holds the
// last `delay` input samples at c × delay.
class IBypassDelayLine
{
public:
    IBypassDelayLine(int inputs, int outputs, int delay);

    // [main thread, not processing] Sets the delay in samples (a negative one counts as 0) and
    // clears the memory.
    // Allocates only for a delay beyond what Reserve made room for.
    void SetDelay(int samples);
    // [main thread, not processing] Makes room for delays up to samples.
    void Reserve(int samples);
    // [audio thread] Output channel c (for c below both counts) is input c delayed by the delay,
    // zeros at first. Input and output may be the same memory. With no delay it is a copy.
    void ProcessBlock(double** inputs, double** outputs, int nFrames);

private:
    std::vector<double> memory;
    std::uint32_t position = 0;
    int inputCount = 0;
    int outputCount = 0;
    int delay = 0;
};
