#pragma once
#include "TypedBaseFilter.h"

#include <cstdint>
#include <vector>

namespace Zarvo
{
// Sink filter: input port c is written into channel c of a caller-owned array, one block after
// the other. Samples past the end of the array are dropped; nothing outside each channel's part
// of the array is written. Layouts as for InPointerFilter. Render the graph by calling render
// on this filter.
template <typename SampleType> class OutPointerFilter : public TypedBaseFilter<SampleType>
{
public:
    // The two sizes describe the array as a matrix stored row by row: channels × frames without
    // interleaving, frames × channels with it. `array` is borrowed (see set_array).
    OutPointerFilter(SampleType* array, std::int32_t rows, std::int64_t columns, bool interleaved);
    ~OutPointerFilter() override;

    // [between blocks] Writes the next blocks from the start of `array`, `frames` frames per
    // channel. The array must stay valid until the last render that writes it returns.
    void set_array(SampleType* array_, std::int64_t frames_)
    {
        // Inline: it runs before every block.
        array = array_;
        frames = frames_;
        position = 0;
    }

protected:
    void compute(std::int64_t frame_count) override;
    bool fused_ops(std::vector<detail::FusedOp>& ops) override;

    // Frames of the current array already written or dropped; may run past `frames`.
    std::int64_t position = 0;
    SampleType* array;
    std::int64_t frames;
    std::int32_t channels;
    bool interleaved;
};

extern template class OutPointerFilter<double>;
} // namespace Zarvo
