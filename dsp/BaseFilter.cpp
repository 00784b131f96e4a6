#include "BaseFilter.h"

#include <boost/lexical_cast.hpp>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <string>

namespace Zarvo
{
namespace
{
// The throws of pull live out of line, so the per-block path stays small.
[[noreturn]] __attribute__((noinline)) void throw_zero_output_rate()
{
    throw std::runtime_error("Output sampling rate is 0, must be non 0 to compute the needed "
                             "size for filters processing");
}

[[noreturn]] __attribute__((noinline)) void throw_not_connected(std::size_t port)
{
    throw std::runtime_error("Input port " + boost::lexical_cast<std::string>(port) +
                             " is not connected");
}
} // namespace

std::atomic<std::uint64_t> BaseFilter::graph_epoch{1};

BaseFilter::BaseFilter(std::int32_t input_port_count, std::int32_t output_port_count)
    : input_port_count_(input_port_count), output_port_count_(output_port_count),
      connections(static_cast<std::size_t>(input_port_count))
{
}

// A plan elsewhere may still name this filter (the owner renders no graph with a destroyed
// filter in it, but a new filter may take its place).
BaseFilter::~BaseFilter()
{
    invalidate_plans();
}

void BaseFilter::set_input_port_count(std::int32_t count)
{
    connections.resize(static_cast<std::size_t>(count));
    input_port_count_ = count;
    connections_changed = true;
    invalidate_plans();
}

void BaseFilter::set_output_port_count(std::int32_t count)
{
    output_port_count_ = count;
    invalidate_plans();
}

void BaseFilter::connect_input(std::int32_t input_port, BaseFilter* source,
                               std::int32_t source_port)
{
    if (source_port < 0 || source_port >= source->output_port_count())
        throw std::runtime_error("Output port does not exist for this filter");
    if (input_port < 0 || input_port >= input_port_count_)
        throw std::runtime_error("Input port doesn't exist for this filter");
    InputConnection& connection = connections[static_cast<std::size_t>(input_port)];
    connection.source_port = source_port;
    connection.source = source;
    connections_changed = true;
    invalidate_plans();
    if (source->output_rate() != input_rate_)
        throw std::runtime_error("Input sample rate from this filter must be equal to the output "
                                 "sample rate of the connected filter");
}

void BaseFilter::set_input_rate(std::int32_t rate)
{
    if (output_rate_ == 0)
        output_rate_ = rate;
    input_rate_ = rate;
    invalidate_plans();
    rebuild();
}

void BaseFilter::set_output_rate(std::int32_t rate)
{
    output_rate_ = rate;
    invalidate_plans();
    rebuild();
}

void BaseFilter::render(std::int64_t frame_count)
{
    // The epoch is read last: a block that does not fit needs no atomic load.
    if (frame_count >= 0 && frame_count <= plan_capacity_ &&
        plan_epoch_ == graph_epoch.load(std::memory_order_relaxed))
    {
        run_plan(frame_count);
        return;
    }
    plan_capacity_ = -1;
    plan_steps_.clear();
    mark_pending();
    pull_recording(frame_count, &plan_steps_);
    make_plan();
}

void BaseFilter::pull(std::int64_t frame_count)
{
    pull_recording(frame_count, nullptr);
}

void BaseFilter::pull_recording(std::int64_t frame_count, std::vector<PlanStep>* order)
{
    if (output_rate_ == 0)
        throw_zero_output_rate();
    if (!pending)
        return;
    const std::int64_t input_frames =
        input_rate_ == output_rate_ ? frame_count : frame_count * input_rate_ / output_rate_;
    for (std::size_t port = 0; port < connections.size(); ++port)
    {
        BaseFilter* source = connections[port].source;
        if (source == nullptr)
            throw_not_connected(port);
        source->pull_recording(input_frames, order);
    }
    stage_inputs(input_frames);
    stage_outputs(frame_count);
    compute(frame_count);
    pending = false;
    if (order != nullptr)
        order->push_back({this, 0, nullptr, nullptr, 0, 0, nullptr, nullptr, nullptr});
}

void BaseFilter::make_plan()
{
    plan_ports_.clear();
    std::int64_t capacity = std::numeric_limits<std::int64_t>::max();
    for (PlanStep& step : plan_steps_)
    {
        BaseFilter* filter = step.filter;
        // Another rate means other frame counts upstream: such graphs stay recursive.
        if (filter->input_rate_ != filter->output_rate_)
            return;
        step.first_port = plan_ports_.size();
        const std::int64_t fits = filter->plan_ports(plan_ports_);
        if (fits < 0)
            return;
        if (fits < capacity)
            capacity = fits;
    }
    for (std::size_t s = 0; s < plan_steps_.size(); ++s)
    {
        PlanStep& step = plan_steps_[s];
        step.ports_begin = plan_ports_.data() + step.first_port;
        step.ports_end = s + 1 < plan_steps_.size()
                             ? plan_ports_.data() + plan_steps_[s + 1].first_port
                             : plan_ports_.data() + plan_ports_.size();
    }
    make_runs();
    plan_whole_run_ = !plan_steps_.empty() && plan_steps_[0].run_steps == plan_steps_.size();
    plan_epoch_ = graph_epoch.load(std::memory_order_relaxed);
    plan_capacity_ = capacity;
}

void BaseFilter::make_runs()
{
    // First each step's own ops (first_op to first_op + run_steps, for now), then the runs.
    plan_ops_.clear();
    for (PlanStep& step : plan_steps_)
    {
        step.first_op = plan_ops_.size();
        if (!step.filter->fused_ops(plan_ops_))
            plan_ops_.resize(step.first_op);
        step.run_steps = plan_ops_.size() - step.first_op;
    }
    std::size_t s = 0;
    while (s < plan_steps_.size())
    {
        PlanStep& first = plan_steps_[s];
        std::size_t end = s;
        std::size_t op_end = first.first_op;
        while (end < plan_steps_.size() && plan_steps_[end].run_steps > 0 &&
               op_end + plan_steps_[end].run_steps - first.first_op <= detail::kMostFusedOps)
        {
            op_end += plan_steps_[end].run_steps;
            ++end;
        }
        for (std::size_t k = s; k < end; ++k)
            plan_steps_[k].run_steps = 0;
        if (end - s >= 2)
        {
            first.run_steps = end - s;
            first.ops_begin = plan_ops_.data() + first.first_op;
            first.ops_end = plan_ops_.data() + op_end;
            first.run = detail::fused_run_for(first.ops_begin, first.ops_end);
        }
        s = end > s ? end : s + 1;
    }
}

inline void BaseFilter::move_port_histories(const PlannedPort* begin, const PlannedPort* end,
                                            std::int64_t frame_count)
{
#pragma GCC unroll 1 // a port or two
    for (const PlannedPort* p = begin; p != end; ++p)
    {
        const PlannedPort& port = *p;
        const std::int64_t last = *port.last_frames;
        if (port.history == 1 && port.sample_size == 8)
            std::memcpy(port.data - 8, port.data + (last - 1) * 8, 8);
        else if (port.history > 0)
        {
            // In increasing order: after a block shorter than the history the range reaches
            // into the old history, which moves first.
            const std::int64_t bytes = std::int64_t{port.history} * port.sample_size;
            unsigned char* const to = port.data - bytes;
            const unsigned char* const from = port.data + last * port.sample_size - bytes;
            for (std::int64_t i = 0; i < bytes; ++i)
                to[i] = from[i];
        }
        *port.last_frames = frame_count;
    }
}

void BaseFilter::run_plan(std::int64_t frame_count)
{
    // What a recursive render does, without its lookups: the input ports already point at their
    // sources' arrays (which stay put while the plan holds) and each array is large enough, so
    // staging is the history move alone.
    const PlanStep* const steps = plan_steps_.data();
    const std::size_t step_count = plan_steps_.size();
    std::size_t s = 0;
    if (plan_whole_run_)
    {
        // One run is the whole plan (the limiter's chain): every history, then the run, or the
        // filters one by one below when the run can't take this block.
        move_port_histories(plan_ports_.data(), plan_ports_.data() + plan_ports_.size(),
                            frame_count);
        if (steps[0].run(steps[0].ops_begin, steps[0].ops_end, frame_count))
        {
            for (; s < step_count; ++s)
                steps[s].filter->pending = false;
            return;
        }
    }
    try
    {
        for (; s < step_count; ++s)
        {
            const PlanStep& step = steps[s];
            if (plan_whole_run_)
            {
                step.filter->compute(frame_count);
                step.filter->pending = false;
                continue;
            }
            if (step.run_steps != 0)
            {
                // The histories move first either way; a run's ops never throw.
                const std::size_t end = s + step.run_steps;
                for (std::size_t r = s; r < end; ++r)
                    move_port_histories(steps[r].ports_begin, steps[r].ports_end, frame_count);
                if (step.run(step.ops_begin, step.ops_end, frame_count))
                {
                    for (; s < end; ++s)
                        steps[s].filter->pending = false;
                }
                else
                {
                    // Not in this block: filter by filter.
                    for (; s < end; ++s)
                    {
                        steps[s].filter->compute(frame_count);
                        steps[s].filter->pending = false;
                    }
                }
                --s;
                continue;
            }
            move_port_histories(step.ports_begin, step.ports_end, frame_count);
            step.filter->compute(frame_count);
            step.filter->pending = false;
        }
    }
    catch (...)
    {
        // As after a recursive render that failed there: the failing filter and those after it
        // stay pending.
        for (; s < step_count; ++s)
            steps[s].filter->pending = true;
        throw;
    }
}

void BaseFilter::mark_pending()
{
    // Every source but the last is marked by recursion, the last one by the next turn of the
    // loop: a chain of single-input filters then costs one call, not one per filter. Only the end
    // state shows (every filter upstream pending), so marking a filter before its last source
    // changes nothing.
    BaseFilter* filter = this;
    while (filter != nullptr)
    {
        BaseFilter* last_source = nullptr;
        for (const InputConnection& connection : filter->connections)
        {
            if (connection.source == nullptr)
                continue;
            if (last_source != nullptr)
                last_source->mark_pending();
            last_source = connection.source;
        }
        filter->pending = true;
        filter = last_source;
    }
}

void BaseFilter::on_setup() {}

void BaseFilter::rebuild()
{
    invalidate_plans();
    on_setup();
}

std::int64_t BaseFilter::plan_ports(std::vector<PlannedPort>&)
{
    return -1;
}

bool BaseFilter::fused_ops(std::vector<detail::FusedOp>&)
{
    return false;
}
} // namespace Zarvo
