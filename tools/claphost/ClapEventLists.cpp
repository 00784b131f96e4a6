/*
 * Backs CLAP's C event-list structs with C++ vectors, so a host can feed events to a plug-in and
 * inspect what it pushes back. Each constructor points ctx at its own object, and the captureless
 * callbacks get back to it that way, so the object must stay at one address while its list is in
 * use. Input events lie back to back in one buffer, and a pointer handed out from it holds only
 * until the next Add or Clear. Output events each own a separate buffer.
 */
#include "ClapEventLists.h"

#include <cstring>

namespace claphost
{
ClapInputEvents::ClapInputEvents()
{
    list.ctx = this;
    list.size = [](const clap_input_events_t* l) -> uint32_t
    { return static_cast<const ClapInputEvents*>(l->ctx)->Count(); };
    list.get = [](const clap_input_events_t* l, uint32_t index) -> const clap_event_header_t*
    {
        const auto* self = static_cast<const ClapInputEvents*>(l->ctx);
        if (index >= self->Count())
            return nullptr;
        return reinterpret_cast<const clap_event_header_t*>(&self->storage[self->offsets[index]]);
    };
}

void ClapInputEvents::Add(const clap_event_header_t& event)
{
    // Rounds up to whole 8-byte units: a size of 32 takes 4 units, 33 takes 5.
    const std::size_t units = (event.size + 7) / 8;
    // Taken before the resize, so it marks where the new event starts; an index survives the
    // buffer moving, a pointer would not.
    offsets.push_back(storage.size());
    storage.resize(storage.size() + units, 0);
    // Copies event.size bytes, so the header must be the front of a complete event of that size.
    std::memcpy(&storage[offsets.back()], &event, event.size);
}

void ClapInputEvents::AddParamValue(std::uint32_t time, clap_id paramId, double value)
{
    clap_event_param_value_t event{};
    event.header = {sizeof event, time, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0};
    event.param_id = paramId;
    event.note_id = -1;
    event.port_index = -1;
    event.channel = -1;
    event.key = -1;
    event.value = value;
    Add(event.header);
}

void ClapInputEvents::Clear()
{
    storage.clear();
    offsets.clear();
}

ClapOutputEvents::ClapOutputEvents()
{
    list.ctx = this;
    list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* event)
    {
        auto* self = static_cast<ClapOutputEvents*>(l->ctx);
        // At reads a whole header from each stored copy, so anything shorter is refused.
        if (self->refuse || event == nullptr || event->size < sizeof(clap_event_header_t))
            return false;
        std::vector<std::uint64_t> copy((event->size + 7) / 8, 0);
        std::memcpy(copy.data(), event, event->size);
        self->events.push_back(std::move(copy));
        return true;
    };
}

const clap_event_header_t& ClapOutputEvents::At(std::size_t i) const
{
    // An index past the end throws std::out_of_range. The reference survives later pushes, because
    // moving the inner vectors keeps their buffers in place.
    return *reinterpret_cast<const clap_event_header_t*>(events.at(i).data());
}

std::vector<const clap_event_header_t*> ClapOutputEvents::OfType(std::uint16_t type) const
{
    std::vector<const clap_event_header_t*> found;
    for (std::size_t i = 0; i < events.size(); ++i)
    {
        // Type numbers have meaning only within their event space, so both must match.
        if (At(i).space_id == CLAP_CORE_EVENT_SPACE_ID && At(i).type == type)
            found.push_back(&At(i));
    }
    return found;
}

std::vector<clap_event_param_value_t> ClapOutputEvents::ValuesOf(clap_id paramId) const
{
    std::vector<clap_event_param_value_t> found;
    for (const clap_event_header_t* event : OfType(CLAP_EVENT_PARAM_VALUE))
    {
        const auto& value = *reinterpret_cast<const clap_event_param_value_t*>(event);
        if (value.param_id == paramId)
            found.push_back(value);
    }
    return found;
}

bool ClapOutputEvents::InTimeOrder() const
{
    // Starting at 1 lets empty and single-event lists pass. Equal times also pass: 0, 5, 5 is in
    // order, 0, 5, 4 is not.
    for (std::size_t i = 1; i < events.size(); ++i)
    {
        if (At(i).time < At(i - 1).time)
            return false;
    }
    return true;
}
} // namespace claphost
