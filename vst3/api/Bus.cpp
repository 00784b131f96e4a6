/*
 * Keeps its own copy of a bus's name, type and flags and reports them through BusInfo.
 */
#include "Bus.h"

#include "TextConvert.h"

namespace Steinberg
{
namespace Vst
{
void Bus::getInfo(BusInfo& info) const
{
    // Placeholder that a subclass overwrites after calling this.
    info.channelCount = 0;
    copyText(name, info.name, 128);
    info.busType = busType;
    info.flags = flags;
}

void Bus::setName(const TChar* newName)
{
    copyText(newName, name, 128);
}

Bus::Bus(const TChar* busName, BusType type, uint32 busFlags) : busType(type), flags(busFlags)
{
    copyText(busName, name, 128);
}
} // namespace Vst
} // namespace Steinberg
