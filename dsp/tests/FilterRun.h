#pragma once
#include "dsp/InPointerFilter.h"
#include "dsp/OutPointerFilter.h"

#include <algorithm>
#include <cstdint>
#include <vector>

// Feeds `input` through a one-in, one-out filter in blocks of the given lengths (the last
// length repeats, the last block ends with the input) and returns what came out. The filter keeps
// its history between calls; its rates are set to 44100 on the first call only.
inline std::vector<double> run_filter(Zarvo::TypedBaseFilter<double>& filter,
                                      const std::vector<double>& input,
                                      std::vector<std::int64_t> blocks = {64})
{
    const std::int64_t frames = static_cast<std::int64_t>(input.size());
    std::vector<double> output(input.size(), 0.0);
    Zarvo::InPointerFilter<double> source(input.data(), 1, frames, false);
    Zarvo::OutPointerFilter<double> sink(output.data(), 1, frames, false);
    source.set_input_rate(44100);
    sink.set_input_rate(44100);
    if (filter.output_rate() == 0)
        filter.set_input_rate(44100);
    filter.connect_input(0, &source, 0);
    sink.connect_input(0, &filter, 0);
    std::int64_t done = 0;
    for (std::size_t b = 0; done < frames; ++b)
    {
        const std::int64_t length =
            std::min(blocks[b < blocks.size() ? b : blocks.size() - 1], frames - done);
        sink.render(length);
        done += length;
    }
    return output;
}
