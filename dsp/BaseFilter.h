#pragma once
#include <cstdint>
#include <vector>

namespace Zarvo
{
class BaseFilter;

// Sample types a filter can produce; stage_inputs converts a source's samples to its own type.
enum SampleTypeId : std::int32_t
{
    kSampleInt16 = 0,  // value × 2^-15
    kSampleInt32 = 1,  // value × 2^-31
    kSampleInt64 = 2,  // value ÷ 2^63
    kSampleFloat = 3,  // widened
    kSampleDouble = 4, // copied
};

// What one input port reads: output port `source_port` of `source` (not owned), or nothing.
struct InputConnection
{
    std::int32_t source_port = -1;
    BaseFilter* source = nullptr;
};

// A node of a pull-driven filter graph: numbered input and output ports, the sample rates on
// both sides and the block protocol. The owner of the graph owns every filter; a filter never
// owns its sources. Nothing here locks: the owner serialises every call on one graph.
//
// Rendering a block of n output frames from the sink:
//   1. render marks every filter upstream as pending;
//   2. pull computes the sources of each input port first (n × input_rate ÷ output_rate frames);
//   3. stage_inputs and stage_outputs prepare the blocks, then compute does the filter's work;
//   4. a filter reached along several paths is computed once and then skipped.
class BaseFilter
{
public:
    BaseFilter(std::int32_t input_port_count, std::int32_t output_port_count);
    virtual ~BaseFilter();
    // A filter is a node others point at: never copied.
    BaseFilter(const BaseFilter&) = delete;
    BaseFilter& operator=(const BaseFilter&) = delete;

    // Resizes the connection list: kept ports keep their source, new ports are unconnected.
    virtual void set_input_port_count(std::int32_t count);
    virtual void set_output_port_count(std::int32_t count);
    virtual SampleTypeId sample_type() const = 0;

    // Connects input port `input_port` to output port `source_port` of `source` (borrowed: the
    // owner keeps it alive while connected). Throws std::runtime_error for a port out of range,
    // and when the source's output rate differs from this input rate (the connection stays).
    void connect_input(std::int32_t input_port, BaseFilter* source, std::int32_t source_port);

    // Each call rebuilds the filter: arrays and history are dropped, settings survive. Setting
    // the input rate of a filter whose output rate is still 0 sets both.
    void set_input_rate(std::int32_t rate);
    void set_output_rate(std::int32_t rate);
    std::int32_t input_rate() const { return input_rate_; }
    std::int32_t output_rate() const { return output_rate_; }
    std::int32_t input_port_count() const { return input_port_count_; }
    std::int32_t output_port_count() const { return output_port_count_; }
    std::int32_t input_history() const { return input_history_; }
    std::int32_t output_history() const { return output_history_; }
    const InputConnection& connection(std::int32_t input_port) const
    {
        return connections[static_cast<std::size_t>(input_port)];
    }

    // Processes one block of `frame_count` output frames through everything upstream. Throws
    // std::runtime_error when a filter on the way has output rate 0 or an unconnected input;
    // filters computed before the error keep their block.
    void render(std::int64_t frame_count);
    // Computes this filter for the current block unless that is already done.
    void pull(std::int64_t frame_count);
    // Starts a new block for this filter and everything upstream of it.
    void mark_pending();

protected:
    // The filter's own work: reads input_data, writes output_data (frame_count frames each).
    virtual void compute(std::int64_t frame_count) = 0;
    virtual void stage_inputs(std::int64_t frame_count) = 0;
    virtual void stage_outputs(std::int64_t frame_count) = 0;
    virtual void on_setup();
    virtual void rebuild();

    bool pending = true;
    std::int32_t input_port_count_;
    std::int32_t output_port_count_;
    std::int32_t input_rate_ = 0;
    std::int32_t output_rate_ = 0;
    std::vector<InputConnection> connections;
    // Set whenever a connection or the port count changes, for derived classes that keep
    // something per connection; they clear it.
    bool connections_changed = true;
    // Past samples kept in front of each block (positions -H to -1); set by constructors.
    std::int32_t input_history_ = 0;
    std::int32_t output_history_ = 0;
};
} // namespace Zarvo
