// Vtable slot of every interface method against the published slot numbers. GCC uses the
// Itanium C++ ABI on Linux and on MinGW: a pointer to a virtual member function holds
// 1 + the byte offset of its vtable entry, which gives the slot without calling anything.
#include "vst3/api/IAudioProcessor.h"
#include "vst3/api/IComponent.h"
#include "vst3/api/IContextMenu.h"
#include "vst3/api/IEditController.h"
#include "vst3/api/IEvents.h"
#include "vst3/api/IHostApplication.h"
#include "vst3/api/IMessage.h"
#include "vst3/api/IParameterChanges.h"
#include "vst3/api/IPlugView.h"
#include "vst3/api/IPluginFactory.h"
#include "vst3/api/IRunLoop.h"
#include "vst3/api/IUnitInfo.h"

#include <cstddef>
#include <cstring>
#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Reads the slot out of the bits of the member pointer, so no object is needed and no method is
// called. The result is -1 when the pointer is not a plain virtual one; as expected slots start at
// 0, -1 fails the comparison.
template <class Method> std::ptrdiff_t slotOf(Method method)
{
    // The Itanium form is two words, the function part and the adjustment of `this`, which makes
    // 16 bytes on a 64-bit build. A compiler with another layout stops here instead of giving
    // wrong slots.
    static_assert(sizeof(Method) == 2 * sizeof(std::ptrdiff_t), "Itanium member pointer");
    std::ptrdiff_t words[2];
    // A member pointer cannot be cast to an integer, so its bytes are copied out.
    std::memcpy(words, &method, sizeof words);
    // An odd first word marks a virtual method; an even one is the address of an ordinary
    // function. A second word other than 0 means the method sits in a base that is not at the
    // start of the object.
    if ((words[0] & 1) == 0 || words[1] != 0)
        return -1; // not a virtual method of the interface's own vtable
    // Removes the 1 and divides the byte offset by the entry size. With 8-byte pointers a first
    // word of 25 gives 24 / 8 = slot 3, and a first word of 1 gives slot 0.
    return (words[0] - 1) / static_cast<std::ptrdiff_t>(sizeof(void*));
}

// The slot is computed when the table is built, so the loop in checkSlots compares plain numbers
// and does not depend on the interface types.
struct Case
{
    const char* name;
    std::ptrdiff_t slot;
    std::ptrdiff_t expected;
};
// Expands to a complete Case, with the name built from the macro's own arguments so that the label
// cannot drift from the method tested. A renamed or removed method stops the build. An overloaded
// one would too, since slotOf could not deduce its type.
#define SLOT(Interface, method, n)                                                                 \
    Case                                                                                           \
    {                                                                                              \
#Interface "::" #method, slotOf(&Interface::method), n                                     \
    }

// Takes a pointer pair because the tables have different lengths. `end` is one past the last row,
// and a mismatch does not stop the remaining rows from being checked.
void checkSlots(const Case* begin, const Case* end)
{
    for (const Case* c = begin; c != end; ++c)
    {
        SCOPED_TRACE(c->name);
        EXPECT_EQ(c->slot, c->expected);
    }
}

TEST(Vtable, BaseAndFactoryInterfaces)
{
    // FUnknown fills slots 0 to 2, so an interface derived directly from it starts at 3. The
    // factories form one chain: IPluginFactory ends at 6, IPluginFactory2 adds slot 7, and
    // IPluginFactory3 adds 8 and 9. Inserting a method in an earlier one would move all the later
    // slots.
    const Case cases[] = {
        SLOT(FUnknown, queryInterface, 0),
        SLOT(FUnknown, addRef, 1),
        SLOT(FUnknown, release, 2),
        SLOT(IPluginBase, initialize, 3),
        SLOT(IPluginBase, terminate, 4),
        SLOT(IPluginFactory, getFactoryInfo, 3),
        SLOT(IPluginFactory, countClasses, 4),
        SLOT(IPluginFactory, getClassInfo, 5),
        SLOT(IPluginFactory, createInstance, 6),
        SLOT(IPluginFactory2, getClassInfo2, 7),
        SLOT(IPluginFactory3, getClassInfoUnicode, 8),
        SLOT(IPluginFactory3, setHostContext, 9),
        SLOT(IBStream, read, 3),
        SLOT(IBStream, write, 4),
        SLOT(IBStream, seek, 5),
        SLOT(IBStream, tell, 6),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(Vtable, ComponentAndProcessor)
{
    // IComponent's own methods start at 5, after the two inherited from IPluginBase; the
    // initialize row shows that the inherited slot is still 3. IAudioProcessor starts at 3 because
    // it does not extend IPluginBase.
    const Case cases[] = {
        SLOT(IComponent, initialize, 3),
        SLOT(IComponent, getControllerClassId, 5),
        SLOT(IComponent, setIoMode, 6),
        SLOT(IComponent, getBusCount, 7),
        SLOT(IComponent, getBusInfo, 8),
        SLOT(IComponent, getRoutingInfo, 9),
        SLOT(IComponent, activateBus, 10),
        SLOT(IComponent, setActive, 11),
        SLOT(IComponent, setState, 12),
        SLOT(IComponent, getState, 13),
        SLOT(IAudioProcessor, setBusArrangements, 3),
        SLOT(IAudioProcessor, getBusArrangement, 4),
        SLOT(IAudioProcessor, canProcessSampleSize, 5),
        SLOT(IAudioProcessor, getLatencySamples, 6),
        SLOT(IAudioProcessor, setupProcessing, 7),
        SLOT(IAudioProcessor, setProcessing, 8),
        SLOT(IAudioProcessor, process, 9),
        SLOT(IAudioProcessor, getTailSamples, 10),
        SLOT(IParamValueQueue, getParameterId, 3),
        SLOT(IParamValueQueue, getPointCount, 4),
        SLOT(IParamValueQueue, getPoint, 5),
        SLOT(IParamValueQueue, addPoint, 6),
        SLOT(IParameterChanges, getParameterCount, 3),
        SLOT(IParameterChanges, getParameterData, 4),
        SLOT(IParameterChanges, addParameterData, 5),
        SLOT(IEventList, getEventCount, 3),
        SLOT(IEventList, getEvent, 4),
        SLOT(IEventList, addEvent, 5),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(Vtable, ControllerAndHost)
{
    // setState is in slot 6 here but in slot 12 of IComponent, so an object that offers both
    // interfaces needs a separate vtable for each, even if one override serves both.
    // IEditController2, IComponentHandler2 and IComponentHandler3 begin again at 3: unlike the
    // numbered factories, they do not continue the interface they are named after.
    const Case cases[] = {
        SLOT(IEditController, terminate, 4),
        SLOT(IEditController, setComponentState, 5),
        SLOT(IEditController, setState, 6),
        SLOT(IEditController, getState, 7),
        SLOT(IEditController, getParameterCount, 8),
        SLOT(IEditController, getParameterInfo, 9),
        SLOT(IEditController, getParamStringByValue, 10),
        SLOT(IEditController, getParamValueByString, 11),
        SLOT(IEditController, normalizedParamToPlain, 12),
        SLOT(IEditController, plainParamToNormalized, 13),
        SLOT(IEditController, getParamNormalized, 14),
        SLOT(IEditController, setParamNormalized, 15),
        SLOT(IEditController, setComponentHandler, 16),
        SLOT(IEditController, createView, 17),
        SLOT(IEditController2, setKnobMode, 3),
        SLOT(IEditController2, openHelp, 4),
        SLOT(IEditController2, openAboutBox, 5),
        SLOT(IConnectionPoint, connect, 3),
        SLOT(IConnectionPoint, disconnect, 4),
        SLOT(IConnectionPoint, notify, 5),
        SLOT(IMessage, getMessageID, 3),
        SLOT(IMessage, setMessageID, 4),
        SLOT(IMessage, getAttributes, 5),
        SLOT(IAttributeList, setInt, 3),
        SLOT(IAttributeList, getInt, 4),
        SLOT(IAttributeList, setFloat, 5),
        SLOT(IAttributeList, getFloat, 6),
        SLOT(IAttributeList, setString, 7),
        SLOT(IAttributeList, getString, 8),
        SLOT(IAttributeList, setBinary, 9),
        SLOT(IAttributeList, getBinary, 10),
        SLOT(IUnitInfo, getUnitCount, 3),
        SLOT(IUnitInfo, getUnitInfo, 4),
        SLOT(IUnitInfo, getProgramListCount, 5),
        SLOT(IUnitInfo, getProgramListInfo, 6),
        SLOT(IUnitInfo, getProgramName, 7),
        SLOT(IUnitInfo, getProgramInfo, 8),
        SLOT(IUnitInfo, hasProgramPitchNames, 9),
        SLOT(IUnitInfo, getProgramPitchName, 10),
        SLOT(IUnitInfo, getSelectedUnit, 11),
        SLOT(IUnitInfo, selectUnit, 12),
        SLOT(IUnitInfo, getUnitByBus, 13),
        SLOT(IUnitInfo, setUnitProgramData, 14),
        SLOT(IHostApplication, getName, 3),
        SLOT(IHostApplication, createInstance, 4),
        SLOT(IComponentHandler, beginEdit, 3),
        SLOT(IComponentHandler, performEdit, 4),
        SLOT(IComponentHandler, endEdit, 5),
        SLOT(IComponentHandler, restartComponent, 6),
        SLOT(IComponentHandler2, setDirty, 3),
        SLOT(IComponentHandler2, requestOpenEditor, 4),
        SLOT(IComponentHandler2, startGroupEdit, 5),
        SLOT(IComponentHandler2, finishGroupEdit, 6),
        SLOT(IComponentHandler3, createContextMenu, 3),
        SLOT(IContextMenu, getItemCount, 3),
        SLOT(IContextMenu, getItem, 4),
        SLOT(IContextMenu, addItem, 5),
        SLOT(IContextMenu, removeItem, 6),
        SLOT(IContextMenu, popup, 7),
        SLOT(IContextMenuTarget, executeMenuItem, 3),
    };
    checkSlots(std::begin(cases), std::end(cases));
}

TEST(Vtable, ViewAndFrame)
{
    // The run loop interfaces are checked in every build, not only on Linux.
    // IPlugViewContentScaleSupport has its single method in slot 3, so it is an interface of its
    // own and not an extension of IPlugView, whose slots run to 14.
    const Case cases[] = {
        SLOT(IPlugView, isPlatformTypeSupported, 3),
        SLOT(IPlugView, attached, 4),
        SLOT(IPlugView, removed, 5),
        SLOT(IPlugView, onWheel, 6),
        SLOT(IPlugView, onKeyDown, 7),
        SLOT(IPlugView, onKeyUp, 8),
        SLOT(IPlugView, getSize, 9),
        SLOT(IPlugView, onSize, 10),
        SLOT(IPlugView, onFocus, 11),
        SLOT(IPlugView, setFrame, 12),
        SLOT(IPlugView, canResize, 13),
        SLOT(IPlugView, checkSizeConstraint, 14),
        SLOT(IPlugFrame, resizeView, 3),
        SLOT(IPlugViewContentScaleSupport, setContentScaleFactor, 3),
        SLOT(Linux::IRunLoop, registerEventHandler, 3),
        SLOT(Linux::IRunLoop, unregisterEventHandler, 4),
        SLOT(Linux::IRunLoop, registerTimer, 5),
        SLOT(Linux::IRunLoop, unregisterTimer, 6),
        SLOT(Linux::IEventHandler, onFDIsSet, 3),
        SLOT(Linux::ITimerHandler, onTimer, 3),
    };
    checkSlots(std::begin(cases), std::end(cases));
}
} // namespace
