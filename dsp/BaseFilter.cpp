#include "BaseFilter.h"

#include <boost/lexical_cast.hpp>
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

BaseFilter::BaseFilter(std::int32_t input_port_count, std::int32_t output_port_count)
    : input_port_count_(input_port_count), output_port_count_(output_port_count),
      connections(static_cast<std::size_t>(input_port_count))
{
}

BaseFilter::~BaseFilter() = default;

void BaseFilter::set_input_port_count(std::int32_t count)
{
    connections.resize(static_cast<std::size_t>(count));
    input_port_count_ = count;
    connections_changed = true;
}

void BaseFilter::set_output_port_count(std::int32_t count)
{
    output_port_count_ = count;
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
    if (source->output_rate() != input_rate_)
        throw std::runtime_error("Input sample rate from this filter must be equal to the output "
                                 "sample rate of the connected filter");
}

void BaseFilter::set_input_rate(std::int32_t rate)
{
    if (output_rate_ == 0)
        output_rate_ = rate;
    input_rate_ = rate;
    rebuild();
}

void BaseFilter::set_output_rate(std::int32_t rate)
{
    output_rate_ = rate;
    rebuild();
}

void BaseFilter::render(std::int64_t frame_count)
{
    mark_pending();
    pull(frame_count);
}

void BaseFilter::pull(std::int64_t frame_count)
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
        source->pull(input_frames);
    }
    stage_inputs(input_frames);
    stage_outputs(frame_count);
    compute(frame_count);
    pending = false;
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
    on_setup();
}
} // namespace Zarvo
