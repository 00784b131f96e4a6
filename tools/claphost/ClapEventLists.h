#pragma once
#include "clap/api/ClapEvents.h"

#include <cstdint>
#include <vector>

namespace claphost
{
// The events a host hands to process or flush: appended in time order (the caller's duty),
// stored as copies of their bytes, each aligned to 8.
class ClapInputEvents
{
public:
    ClapInputEvents();
    void Add(const clap_event_header_t& event);
    // A global PARAM_VALUE (−1 for note, port, channel and key).
    void AddParamValue(std::uint32_t time, clap_id paramId, double value);
    void Clear();
    const clap_input_events_t* Raw() const { return &list; }
    std::uint32_t Count() const { return static_cast<std::uint32_t>(offsets.size()); }

private:
    clap_input_events_t list{};
    std::vector<std::uint64_t> storage; // 8-byte units
    std::vector<std::size_t> offsets;   // in units
};

// What the plug-in pushes: every event copied, in the order pushed.
class ClapOutputEvents
{
public:
    ClapOutputEvents();
    const clap_output_events_t* Raw() const { return &list; }
    void Clear() { events.clear(); }
    std::size_t Count() const { return events.size(); }
    // The header of event i (its bytes follow it).
    const clap_event_header_t& At(std::size_t i) const;
    // The core-space events of one type, in order.
    std::vector<const clap_event_header_t*> OfType(std::uint16_t type) const;
    // The PARAM_VALUE events for one parameter, in order.
    std::vector<clap_event_param_value_t> ValuesOf(clap_id paramId) const;
    // Every event arrived in time order.
    bool InTimeOrder() const;
    // try_push answers false from then on (a full host queue).
    bool refuse = false;

private:
    clap_output_events_t list{};
    std::vector<std::vector<std::uint64_t>> events;
};
} // namespace claphost
