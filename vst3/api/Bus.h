#pragma once
#include "FObject.h"
#include "IComponent.h"

namespace Steinberg
{
namespace Vst
{
// What every bus has: name, type (kMain or kAux), BusInfo flags and the active flag that the
// host sets with activateBus. A new bus starts inactive. [main thread]
class Bus : public FObject
{
public:
    // Fills name, busType and flags; channelCount comes from the subclass, mediaType and
    // direction from the BusList holding the bus.
    virtual void getInfo(BusInfo& info) const;

    const TChar* getName() const { return name; }
    void setName(const TChar* newName);
    BusType getBusType() const { return busType; }
    void setBusType(BusType type) { busType = type; }
    uint32 getFlags() const { return flags; }
    void setFlags(uint32 newFlags) { flags = newFlags; }
    bool isActive() const { return active; }
    void setActive(bool state) { active = state; }

    FOBJECT_CLASS("Vst::Bus", FObject)

protected:
    // `busName` is copied (at most 127 units; null is empty).
    Bus(const TChar* busName, BusType type, uint32 busFlags);
    ~Bus() override = default;

private:
    String128 name;
    BusType busType;
    uint32 flags;
    bool active = false;
};
} // namespace Vst
} // namespace Steinberg
