#pragma once
#include "ElementwiseLoops.h"

#include <atomic>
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
//
// The render plan: a render that went that way records the order in which the filters were
// computed. When every filter on it runs at one rate and reads its sources in place, the
// following renders of blocks that fit the arrays run that order as a flat loop (the history
// moves, then compute), with the same results. Any change of wiring, port counts, rates or
// arrays anywhere drops the plans, and the next render goes the recursive way again, errors
// included.
//
// Element-wise filters (each output sample computed from the same sample of the inputs alone:
// reading and writing a caller's array, a square, the gain lookup, a product, a volume) describe
// their work to the plan as ops. Two or more of them in a row on the plan make a run, which a
// planned block walks once, in tiles, every op in turn, instead of once per filter; a run whose
// settings don't allow it in some block (a power with memory, a gain table being brought up to
// date) computes filter by filter in that block. Same results, histories and positions either
// way.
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
    // [any thread] Drops the render plan of every filter: called for every change of wiring,
    // port counts, rates or arrays.
    static void invalidate_plans() { graph_epoch.fetch_add(1, std::memory_order_relaxed); }

protected:
    // One output port's part of a planned block: before compute, the last `history` samples of
    // the previous block move in front of `data` (samples of `sample_size` bytes), and the
    // port's count of staged frames becomes the block length.
    struct PlannedPort
    {
        unsigned char* data;
        std::int64_t* last_frames;
        std::int32_t history;
        std::int32_t sample_size;
    };

    // The filter's own work: reads input_data, writes output_data (frame_count frames each).
    virtual void compute(std::int64_t frame_count) = 0;
    virtual void stage_inputs(std::int64_t frame_count) = 0;
    virtual void stage_outputs(std::int64_t frame_count) = 0;
    virtual void on_setup();
    virtual void rebuild();
    // [render plan, after a recursive render] Appends this filter's output ports to `ports` and
    // returns the longest block its arrays hold, or -1 if a planned block could not simply reuse
    // them (an input port with an array of its own). The base class answers -1: a filter that
    // stages its own way is never planned.
    virtual std::int64_t plan_ports(std::vector<PlannedPort>& ports);
    // [render plan, after plan_ports] An element-wise filter appends the ops of its ports (see
    // above) and returns true; the base class answers false, and so does a filter whose set-up
    // (an interleaved array, say) the ops don't describe.
    virtual bool fused_ops(std::vector<detail::FusedOp>& ops);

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

private:
    // A filter of the plan and its ports (in plan_ports_, set when the plan is complete).
    struct PlanStep
    {
        BaseFilter* filter;
        std::size_t first_port;
        const PlannedPort* ports_begin;
        const PlannedPort* ports_end;
        // The first step of a run: the number of steps in it and its ops (in plan_ops_); 0 for
        // any other step.
        std::size_t run_steps;
        std::size_t first_op;
        const detail::FusedOp* ops_begin;
        const detail::FusedOp* ops_end;
        detail::FusedRun run;
    };

    // pull, also recording each filter computed (when `order` is not null).
    void pull_recording(std::int64_t frame_count, std::vector<PlanStep>* order);
    void make_plan();
    void make_runs();
    // Before a planned compute: the history of each output port moves in front of its block.
    static void move_port_histories(const PlannedPort* begin, const PlannedPort* end,
                                    std::int64_t frame_count);
    void run_plan(std::int64_t frame_count);

    // Counts every change that can make a plan stale, in any graph: a plan made at another
    // count is not used. One counter for all graphs keeps the check to one load per block; a
    // change in another graph only costs this one a recursive render.
    static std::atomic<std::uint64_t> graph_epoch;
    // This filter's plan, when it is the one rendered: the filters in order of computation
    // (this one last) and their ports. Cleared, never shrunk: remaking a plan allocates nothing.
    std::vector<PlanStep> plan_steps_;
    std::vector<PlannedPort> plan_ports_;
    std::vector<detail::FusedOp> plan_ops_;
    std::uint64_t plan_epoch_ = 0;
    // Set when one run is the whole plan: run_plan then skips its walk over the steps.
    bool plan_whole_run_ = false;
    // Longest block the plan can run; -1 without a plan.
    std::int64_t plan_capacity_ = -1;
};
} // namespace Zarvo
