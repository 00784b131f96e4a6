/*
 * Owns an ordered list of buses: add takes over a reference; removeAt, remove and empty give it
 * back, and the destructor goes through empty.
 */
#include "BusList.h"

#include <algorithm>

namespace Steinberg
{
namespace Vst
{
BusList::~BusList()
{
    empty();
}

Bus* BusList::add(Bus* bus)
{
    if (bus != nullptr)
        buses.push_back(bus);
    return bus;
}

bool BusList::removeAt(int32 index)
{
    Bus* bus = at(index);
    if (bus == nullptr)
        return false;
    buses.erase(buses.begin() + index);
    // Released after the erase, so the list does not hold a pointer to a destroyed bus.
    bus->release();
    return true;
}

bool BusList::remove(Bus* bus)
{
    const auto found = std::find(buses.begin(), buses.end(), bus);
    if (bus == nullptr || found == buses.end())
        return false;
    return removeAt(static_cast<int32>(found - buses.begin()));
}

void BusList::empty()
{
    std::vector<Bus*> released;
    // Detaches the buses first, so the list already reads as empty while they are released.
    released.swap(buses);
    for (Bus* bus : released)
        bus->release();
}

bool BusList::getInfo(int32 index, BusInfo& info) const
{
    const Bus* bus = at(index);
    if (bus == nullptr)
        return false;
    info.mediaType = mediaType;
    info.direction = direction;
    bus->getInfo(info);
    return true;
}
} // namespace Vst
} // namespace Steinberg
