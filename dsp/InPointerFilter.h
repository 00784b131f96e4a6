#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// Source filter: output port c produces channel c of a caller-owned array, one block after the
// other. Past the end of the array it produces zeros. Without interleaving the array holds
// channel after channel (sample (f, c) at c × frames + f); with interleaving frame after frame
// (at f × channels + c).
template <typename SampleType> class InPointerFilter : public TypedBaseFilter<SampleType>
{
public:
    // The two sizes describe the array as a matrix stored row by row: channels × frames without
    // interleaving, frames × channels with it. `array` is borrowed (see set_array).
    InPointerFilter(const SampleType* array, std::int32_t rows, std::int64_t columns,
                    bool interleaved);
    ~InPointerFilter() override;

    // [between blocks] Reads the next blocks from the start of `array`, `frames` frames per
    // channel. The array must stay valid until the last render that reads it returns.
    void set_array(const SampleType* array_, std::int64_t frames_)
    {
        // Inline: it runs before every block.
        array = array_;
        frames = frames_;
        position = 0;
    }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

    // Frames of the current array already produced; may run past `frames`.
    std::int64_t position = 0;
    const SampleType* array;
    std::int64_t frames;
    std::int32_t channels;
    bool interleaved;
};

extern template class InPointerFilter<double>;
} // namespace Zarvo
