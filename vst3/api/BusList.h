#pragma once
#include "Bus.h"

#include <vector>

namespace Steinberg
{
namespace Vst
{
// The buses of one media type and direction, in bus-index order; holds one reference to each.
// [main thread]
class BusList
{
public:
    BusList(MediaType type, BusDirection dir) : mediaType(type), direction(dir) {}
    BusList(const BusList&) = delete;
    BusList& operator=(const BusList&) = delete;
    ~BusList();

    MediaType getType() const { return mediaType; }
    BusDirection getDirection() const { return direction; }

    // Appends `bus`, taking over the caller's reference, and returns it (null stays null).
    Bus* add(Bus* bus);
    // Borrowed; null outside 0 .. count() - 1. Inline: the binding asks for its output bus in
    // every block.
    Bus* at(int32 index) const
    {
        return index >= 0 && index < count() ? buses[static_cast<size_t>(index)] : nullptr;
    }
    int32 count() const { return static_cast<int32>(buses.size()); }
    // Releases the bus at `index`; later buses move down by one. False for a bad index.
    bool removeAt(int32 index);
    // Releases `bus` if it is in the list; false otherwise.
    bool remove(Bus* bus);
    // Releases every bus.
    void empty();

    // `info` of bus `index` with this list's media type and direction; false for a bad index.
    bool getInfo(int32 index, BusInfo& info) const;

private:
    MediaType mediaType;
    BusDirection direction;
    std::vector<Bus*> buses;
};
} // namespace Vst
} // namespace Steinberg
