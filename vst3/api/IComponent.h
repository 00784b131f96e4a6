#pragma once
#include "IBStream.h"
#include "IPluginBase.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
enum MediaTypes
{
    kAudio = 0,
    kEvent,
    kNumMediaTypes
};

enum BusDirections
{
    kInput = 0,
    kOutput
};

// Main buses are listed before aux buses (e.g. a side-chain).
enum BusTypes
{
    kMain = 0,
    kAux
};

enum IoModes
{
    kSimple = 0,
    kAdvanced,
    kOfflineProcessing
};

// Class flags of a processor class (PClassInfo2::classFlags, PClassInfoW::classFlags).
enum ComponentFlags
{
    kDistributable = 1 << 0,      // processor and controller may run apart (separate classes only)
    kSimpleModeSupported = 1 << 1 // supports the simple I/O mode
};

struct BusInfo
{
    enum BusFlags
    {
        kDefaultActive = 1 << 0, // the host should activate the bus after instantiation
        kIsControlVoltage = 1 << 1
    };

    MediaType mediaType;
    BusDirection direction;
    int32 channelCount; // matches the bus's current speaker arrangement
    String128 name;
    BusType busType;
    uint32 flags; // BusFlags
};

struct RoutingInfo
{
    MediaType mediaType;
    int32 busIndex;
    int32 channel; // -1: all channels
};

static_assert(sizeof(BusInfo) == 276 && alignof(BusInfo) == 4, "BusInfo layout");
static_assert(offsetof(BusInfo, busType) == 268 && offsetof(BusInfo, flags) == 272,
              "BusInfo layout");
static_assert(sizeof(RoutingInfo) == 12 && alignof(RoutingInfo) == 4, "RoutingInfo layout");

// The processing side of a plug-in: buses, activation and the processor's state. [main thread]
// IAudioProcessor is queried from the same object.
class IComponent : public IPluginBase
{
public:
    // Writes the controller class's 16-byte ID and returns kResultTrue; a plug-in that is its own
    // controller answers an error instead. May be called before initialize.
    virtual tresult PLUGIN_API getControllerClassId(TUID classId) = 0;
    // May be called before initialize.
    virtual tresult PLUGIN_API setIoMode(IoMode mode) = 0;
    virtual int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) = 0;
    virtual tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index,
                                          BusInfo& bus) = 0;
    virtual tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) = 0;
    virtual tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index,
                                           TBool state) = 0;
    virtual tresult PLUGIN_API setActive(TBool state) = 0;
    // The processor's full state through a host stream (borrowed for the call).
    virtual tresult PLUGIN_API setState(IBStream* state) = 0;
    virtual tresult PLUGIN_API getState(IBStream* state) = 0;

    static constexpr Uid iid = makeUid(0xE831FF31, 0xF2D54301, 0x928EBBEE, 0x25697802);
};
} // namespace Vst
} // namespace Steinberg
