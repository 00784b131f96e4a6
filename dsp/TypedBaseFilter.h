#pragma once
#include "BaseFilter.h"

#include <boost/shared_array.hpp>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

namespace Zarvo
{
template <typename SampleType> struct SampleTypeOf;
template <> struct SampleTypeOf<std::int16_t>
{
    static constexpr SampleTypeId id = kSampleInt16;
};
template <> struct SampleTypeOf<std::int32_t>
{
    static constexpr SampleTypeId id = kSampleInt32;
};
template <> struct SampleTypeOf<std::int64_t>
{
    static constexpr SampleTypeId id = kSampleInt64;
};
template <> struct SampleTypeOf<float>
{
    static constexpr SampleTypeId id = kSampleFloat;
};
template <> struct SampleTypeOf<double>
{
    static constexpr SampleTypeId id = kSampleDouble;
};

// A filter whose ports carry samples of SampleType. Owns one array per output port, and one per
// input port that cannot read its source directly (a different sample type, or a source that
// keeps less history than this filter needs); other input ports point into the source's array.
//
// An array made for a block of C frames with history H holds H + C samples (and a few more, so
// that the block can start on a cache line); the data pointer has H samples in front of it, so
// data[-H] to data[-1] are the last H samples of the stream before the current block. Arrays are
// made by the first block after a rebuild and grow only for a longer block, so blocks no longer
// than the longest so far allocate nothing.
template <typename SampleType> class TypedBaseFilter : public BaseFilter
{
public:
    TypedBaseFilter(std::int32_t input_port_count, std::int32_t output_port_count);
    ~TypedBaseFilter() override;

    // Drop every array of the affected side when the count changes.
    void set_input_port_count(std::int32_t count) override;
    void set_output_port_count(std::int32_t count) override;
    SampleTypeId sample_type() const override { return SampleTypeOf<SampleType>::id; }

    // Sample 0 of the current block of an output port (history in front of it); null before the
    // first block after a rebuild. Valid until the next block or rebuild of this filter.
    const SampleType* output_block(std::int32_t port) const
    {
        return output_data[static_cast<std::size_t>(port)];
    }

protected:
    void compute(std::int64_t frame_count) override;
    void stage_inputs(std::int64_t frame_count) override;
    void stage_outputs(std::int64_t frame_count) override;
    void rebuild() override;
    std::int64_t plan_ports(std::vector<PlannedPort>& ports) override;

    std::vector<boost::shared_array<SampleType>> input_storage;
    std::vector<SampleType*> input_data;
    std::vector<std::int64_t> input_capacity;
    std::vector<boost::shared_array<SampleType>> output_storage;
    std::vector<SampleType*> output_data;
    std::vector<std::int64_t> output_capacity;
    // Frames of the previous block staged in each array; its last H samples become the history.
    std::vector<std::int64_t> input_last_frames;
    std::vector<std::int64_t> output_last_frames;

private:
    // Per input port: whether the source has this filter's sample type (see stage_inputs).
    std::vector<char> input_same_type;
    // Every source has this filter's sample type; valid while !connections_changed.
    bool all_same_type = false;

    void reset_inputs();
    void reset_outputs();
    // Growth, conversion and histories longer than one sample: out of the per-block path.
    __attribute__((noinline)) void stage_inputs_slowly(std::int64_t frame_count);
    __attribute__((noinline)) void stage_outputs_slowly(std::size_t first_port,
                                                        std::int64_t frame_count);
    void convert_input(std::size_t port, std::int64_t frame_count);
};

namespace detail
{
// Blocks start on a cache line: vector loads and stores then never straddle two lines. Arrays
// get this much room beyond history and block so that the start can move up.
constexpr std::size_t kBlockAlignment = 64;

// Replaces the array by one for `frame_count` samples with `history` samples in front, the
// history continuing the stream of the previous block (`last_frames` long) or zero.
template <typename SampleType>
__attribute__((noinline)) // rare: kept out of the per-block path
void grow_block(boost::shared_array<SampleType>& storage, SampleType*& data, std::int64_t& capacity,
                std::int64_t last_frames, std::int32_t history, std::int64_t frame_count)
{
    const std::size_t padding = kBlockAlignment / sizeof(SampleType);
    boost::shared_array<SampleType> fresh(
        new SampleType[static_cast<std::size_t>(history + frame_count) + padding]());
    const std::uintptr_t unaligned = reinterpret_cast<std::uintptr_t>(fresh.get() + history);
    SampleType* fresh_data =
        fresh.get() + history +
        (kBlockAlignment - unaligned % kBlockAlignment) % kBlockAlignment / sizeof(SampleType);
    if (storage)
    {
        for (std::int64_t i = 0; i < history; ++i)
            fresh_data[i - history] = data[last_frames - history + i];
    }
    storage.swap(fresh);
    data = fresh_data;
    capacity = frame_count;
    BaseFilter::invalidate_plans(); // plans point at the old array
}

// Moves the last `history` samples of the previous block (`last_frames` long) in front of the
// block, in increasing order: when that block was shorter than the history, the range reaches
// into the old history, which is then moved first.
template <typename SampleType>
inline void move_history(SampleType* data, std::int64_t last_frames, std::int32_t history)
{
    if (history == 1) // every filter with memory in this system: one copy, no loop
        data[-1] = data[last_frames - 1];
    else
        for (std::int64_t i = 0; i < history; ++i)
            data[i - history] = data[last_frames - history + i];
}

// Makes sure `data` points at a block of `frame_count` samples with `history` samples in front
// that continue the stream of the previous block (`last_frames` long).
template <typename SampleType>
inline void prepare_block(boost::shared_array<SampleType>& storage, SampleType*& data,
                          std::int64_t& capacity, std::int64_t last_frames, std::int32_t history,
                          std::int64_t frame_count)
{
    if (capacity < frame_count || !storage)
        grow_block(storage, data, capacity, last_frames, history, frame_count);
    else
        move_history(data, last_frames, history);
}

template <typename To, typename From> void convert_block(To* out, const From* in, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = static_cast<To>(in[i]);
}

template <typename To> void convert_block(To* out, const std::int16_t* in, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = static_cast<To>(static_cast<double>(in[i]) * 0x1p-15);
}

template <typename To> void convert_block(To* out, const std::int32_t* in, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = static_cast<To>(static_cast<double>(in[i]) * 0x1p-31);
}

template <typename To> void convert_block(To* out, const std::int64_t* in, std::int64_t n)
{
    for (std::int64_t i = 0; i < n; ++i)
        out[i] = static_cast<To>(static_cast<double>(in[i]) / 0x1p63);
}
} // namespace detail

template <typename SampleType>
TypedBaseFilter<SampleType>::TypedBaseFilter(std::int32_t input_port_count,
                                             std::int32_t output_port_count)
    : BaseFilter(input_port_count, output_port_count)
{
    reset_inputs();
    reset_outputs();
}

template <typename SampleType> TypedBaseFilter<SampleType>::~TypedBaseFilter() = default;

template <typename SampleType>
void TypedBaseFilter<SampleType>::set_input_port_count(std::int32_t count)
{
    if (count == input_port_count_)
        return;
    BaseFilter::set_input_port_count(count);
    reset_inputs();
}

template <typename SampleType>
void TypedBaseFilter<SampleType>::set_output_port_count(std::int32_t count)
{
    if (count == output_port_count_)
        return;
    BaseFilter::set_output_port_count(count);
    reset_outputs();
}

template <typename SampleType> void TypedBaseFilter<SampleType>::compute(std::int64_t) {}

template <typename SampleType>
void TypedBaseFilter<SampleType>::stage_inputs(std::int64_t frame_count)
{
    // The steady state, every port reading its source in place, is a loop without calls (so
    // without saved registers); anything else goes the general way.
    if (!connections_changed && all_same_type)
    {
        const InputConnection* connection = connections.data();
        SampleType** data = input_data.data(); // a local: stores through it can't move it
        const std::size_t ports = connections.size();
        std::size_t port = 0;
#pragma GCC unroll 1 // a port or two: unrolling would only add a jump table in front
        for (; port < ports; ++port)
        {
            // The cast is safe: all_same_type says every source has this sample type.
            const auto* source =
                static_cast<const TypedBaseFilter<SampleType>*>(connection[port].source);
            if (input_history_ > source->output_history_)
                break;
            data[port] =
                source->output_data[static_cast<std::size_t>(connection[port].source_port)];
        }
        if (port == ports)
            return;
    }
    stage_inputs_slowly(frame_count);
}

template <typename SampleType>
void TypedBaseFilter<SampleType>::stage_inputs_slowly(std::int64_t frame_count)
{
    if (connections_changed)
    {
        // A filter's sample type never changes: compare once per connection, not per block.
        all_same_type = true;
        for (std::size_t port = 0; port < connections.size(); ++port)
        {
            const BaseFilter* source = connections[port].source;
            input_same_type[port] =
                source != nullptr && source->sample_type() == SampleTypeOf<SampleType>::id;
            if (!input_same_type[port])
                all_same_type = false;
        }
        connections_changed = false;
    }
    for (std::size_t port = 0; port < connections.size(); ++port)
    {
        const InputConnection& connection = connections[port];
        BaseFilter* source = connection.source;
        if (input_history_ > source->output_history() || !input_same_type[port])
        {
            detail::prepare_block(input_storage[port], input_data[port], input_capacity[port],
                                  input_last_frames[port], input_history_, frame_count);
            convert_input(port, frame_count);
            input_last_frames[port] = frame_count;
        }
        else
        {
            // Same type and enough history: read the source's array in place.
            input_data[port] = static_cast<TypedBaseFilter<SampleType>*>(source)
                                   ->output_data[static_cast<std::size_t>(connection.source_port)];
        }
    }
}

template <typename SampleType>
void TypedBaseFilter<SampleType>::stage_outputs(std::int64_t frame_count)
{
    // The steady state, a history of 0 or 1 in arrays large enough, is a loop without calls;
    // anything else goes the general way. A null data pointer means no array yet (only
    // grow_block sets it).
    const std::int32_t history = output_history_;
    if (history <= 1)
    {
        SampleType* const* data = output_data.data();
        const std::int64_t* capacity = output_capacity.data();
        std::int64_t* last_frames = output_last_frames.data();
        const std::size_t ports = output_data.size();
        std::size_t port = 0;
#pragma GCC unroll 1 // a port or two: unrolling would only add a jump table in front
        for (; port < ports; ++port)
        {
            if (data[port] == nullptr || capacity[port] < frame_count)
                break;
            if (history == 1)
                data[port][-1] = data[port][last_frames[port] - 1];
            last_frames[port] = frame_count;
        }
        if (port == ports)
            return;
        stage_outputs_slowly(port, frame_count);
        return;
    }
    stage_outputs_slowly(0, frame_count);
}

template <typename SampleType>
void TypedBaseFilter<SampleType>::stage_outputs_slowly(std::size_t first_port,
                                                       std::int64_t frame_count)
{
    for (std::size_t port = first_port; port < output_data.size(); ++port)
    {
        detail::prepare_block(output_storage[port], output_data[port], output_capacity[port],
                              output_last_frames[port], output_history_, frame_count);
        output_last_frames[port] = frame_count;
    }
}

template <typename SampleType>
std::int64_t TypedBaseFilter<SampleType>::plan_ports(std::vector<PlannedPort>& ports)
{
    // Called after a render that staged every port: each input points at its source's array,
    // unless it has one of its own, which a planned block would have to fill.
    if (connections_changed || !all_same_type)
        return -1;
    for (const InputConnection& connection : connections)
    {
        if (input_history_ > connection.source->output_history())
            return -1;
    }
    std::int64_t fits = std::numeric_limits<std::int64_t>::max();
    for (std::size_t port = 0; port < output_data.size(); ++port)
    {
        if (output_capacity[port] < fits)
            fits = output_capacity[port];
        ports.push_back({reinterpret_cast<unsigned char*>(output_data[port]),
                         &output_last_frames[port], output_history_,
                         static_cast<std::int32_t>(sizeof(SampleType))});
    }
    return fits;
}

template <typename SampleType> void TypedBaseFilter<SampleType>::rebuild()
{
    reset_inputs();
    reset_outputs();
    BaseFilter::rebuild();
}

template <typename SampleType> void TypedBaseFilter<SampleType>::reset_inputs()
{
    const std::size_t count = static_cast<std::size_t>(input_port_count_);
    input_storage.assign(count, boost::shared_array<SampleType>());
    input_data.assign(count, nullptr);
    input_capacity.assign(count, 0);
    input_last_frames.assign(count, 0);
    input_same_type.assign(count, 0);
    connections_changed = true;
}

template <typename SampleType> void TypedBaseFilter<SampleType>::reset_outputs()
{
    const std::size_t count = static_cast<std::size_t>(output_port_count_);
    output_storage.assign(count, boost::shared_array<SampleType>());
    output_data.assign(count, nullptr);
    output_capacity.assign(count, 0);
    output_last_frames.assign(count, 0);
}

template <typename SampleType>
void TypedBaseFilter<SampleType>::convert_input(std::size_t port, std::int64_t frame_count)
{
    const InputConnection& connection = connections[port];
    const BaseFilter* source = connection.source;
    const std::int32_t q = connection.source_port;
    SampleType* out = input_data[port];
    switch (source->sample_type())
    {
    case kSampleInt16:
        detail::convert_block(
            out, static_cast<const TypedBaseFilter<std::int16_t>*>(source)->output_block(q),
            frame_count);
        break;
    case kSampleInt32:
        detail::convert_block(
            out, static_cast<const TypedBaseFilter<std::int32_t>*>(source)->output_block(q),
            frame_count);
        break;
    case kSampleInt64:
        detail::convert_block(
            out, static_cast<const TypedBaseFilter<std::int64_t>*>(source)->output_block(q),
            frame_count);
        break;
    case kSampleFloat:
        detail::convert_block(
            out, static_cast<const TypedBaseFilter<float>*>(source)->output_block(q), frame_count);
        break;
    case kSampleDouble:
        detail::convert_block(
            out, static_cast<const TypedBaseFilter<double>*>(source)->output_block(q), frame_count);
        break;
    }
}

extern template class TypedBaseFilter<double>;
} // namespace Zarvo
