#pragma once
#include "FUnknown.h"

// The host's event loop on Linux, which has no global GUI run loop: an editor asks the host's
// IPlugFrame for IRunLoop and has its X connection's file descriptor watched and its redraw timer
// run there, on the host's UI thread. Declared on every platform so the layouts can be checked
// everywhere; only Linux hosts offer it.
namespace Steinberg
{
namespace Linux
{
using FileDescriptor = int;
using TimerInterval = uint64; // milliseconds

// Called by the host's run loop when the registered file descriptor is readable. [UI thread]
class IEventHandler : public FUnknown
{
public:
    virtual void PLUGIN_API onFDIsSet(FileDescriptor fd) = 0;

    static constexpr Uid iid = makeUid(0x561E65C9, 0x13A0496F, 0x813A2C35, 0x654D7983);
};

// Called by the host's run loop every registered interval. [UI thread]
class ITimerHandler : public FUnknown
{
public:
    virtual void PLUGIN_API onTimer() = 0;

    static constexpr Uid iid = makeUid(0x10BDD94F, 0x41424774, 0x821FAD8F, 0xECA72CA9);
};

// The host's run loop, obtained from the IPlugFrame. A handler is kept (with a reference, in
// hosts that count them) until it is unregistered; a plug-in unregisters every handler before it
// goes away. [UI thread]
class IRunLoop : public FUnknown
{
public:
    virtual tresult PLUGIN_API registerEventHandler(IEventHandler* handler, FileDescriptor fd) = 0;
    virtual tresult PLUGIN_API unregisterEventHandler(IEventHandler* handler) = 0;
    virtual tresult PLUGIN_API registerTimer(ITimerHandler* handler,
                                             TimerInterval milliseconds) = 0;
    virtual tresult PLUGIN_API unregisterTimer(ITimerHandler* handler) = 0;

    static constexpr Uid iid = makeUid(0x18C35366, 0x97764F1A, 0x9C5B8385, 0x7A871389);
};
} // namespace Linux
} // namespace Steinberg
