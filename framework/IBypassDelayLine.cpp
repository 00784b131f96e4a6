/*
 * Keeps a ring of `delay` samples for each input channel, all in one vector and sharing one
 * position: ProcessBlock hands out the oldest sample and puts the newest in its place, while
 * SetDelay restarts every ring with zeros.
 */
#include "framework/IBypassDelayLine.h"

#include <algorithm>
#include <cstring>

IBypassDelayLine::IBypassDelayLine(int inputs, int outputs, int samples)
    : inputCount(std::max(inputs, 0)), outputCount(std::max(outputs, 0))
{
    SetDelay(samples);
}

void IBypassDelayLine::SetDelay(int samples)
{
    delay = std::max(samples, 0);
    memory.assign(static_cast<std::size_t>(delay) * static_cast<std::size_t>(inputCount), 0.0);
    position = 0;
}

void IBypassDelayLine::Reserve(int samples)
{
    memory.reserve(static_cast<std::size_t>(std::max(samples, 0)) *
                   static_cast<std::size_t>(inputCount));
}

void IBypassDelayLine::ProcessBlock(double** inputs, double** outputs, int nFrames)
{
    const int channels = std::min(inputCount, outputCount);
    if (nFrames <= 0 || channels == 0)
        return;
    if (delay == 0)
    {
        for (int c = 0; c < channels; ++c)
        {
            if (outputs[c] != inputs[c])
                std::memmove(outputs[c], inputs[c],
                             sizeof(double) * static_cast<std::size_t>(nFrames));
        }
        return;
    }
    const std::size_t length = static_cast<std::size_t>(delay);
    for (int s = 0; s < nFrames; ++s)
    {
        for (int c = 0; c < channels; ++c)
        {
            // With a delay of 3 and position 2, channel 1 uses memory[1 × 3 + 2] = memory[5],
            // which was written 3 samples ago.
            double& stored = memory[static_cast<std::size_t>(c) * length + position];
            const double in = inputs[c][s]; // read first: the output may be the same memory
            outputs[c][s] = stored;
            stored = in;
        }
        // Moves on after all channels have used the position; length can't be 0 here, as a zero
        // delay returned above.
        position = static_cast<std::uint32_t>((position + 1) % length);
    }
}
