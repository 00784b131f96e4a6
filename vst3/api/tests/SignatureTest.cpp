// Return and parameter types of every interface method, and the widths of the types they use,
// against the published binary interface. The slot test only sees the order of the methods; a
// bool where a TBool belongs, an int64 for an int32 or a value where a reference (a pointer)
// travels still fills the same slot but breaks the call, and stops the build here.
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
#include "vst3/api/IUnitInfo.h"

#include <cstdint>
#include <type_traits>

namespace
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// True for identical types only: equal size is not enough, so int32 and uint32 differ, as do a
// pointer and a pointer to const. An alias counts as the type it names, which lets the checks
// below spell either one.
template <class A, class B> constexpr bool same = std::is_same<A, B>::value;

// The typedef'd names of the method tables and their fixed binary types.
static_assert(same<TBool, std::uint8_t> && same<tresult, std::int32_t> &&
                  same<int16, std::int16_t> && same<int32, std::int32_t> &&
                  same<uint32, std::uint32_t> && same<int64, std::int64_t> &&
                  same<uint64, std::uint64_t> && same<char16, char16_t> && same<TChar, char16_t> &&
                  same<char8, char> && same<UCoord, std::int32_t>,
              "scalar types");
// Since these names are all const char*, the method checks below write const char* for each of
// them and cannot tell which alias a declaration uses.
static_assert(same<FIDString, const char*> && same<CString, const char*> &&
                  same<IAttributeList::AttrID, const char*>,
              "8-bit text pointers");
// An array parameter decays to a pointer, so a TUID argument appears below as char* and a
// String128 as char16*. The signatures therefore lose the lengths 16 and 128, and they have to be
// checked on the types themselves.
static_assert(same<TUID, char[16]> && same<String128, char16_t[128]>, "array parameter types");
// These must be plain integers. A parameter declared with an enumeration type would fail the
// method checks even if its underlying type were 32 bits wide.
static_assert(same<MediaType, std::int32_t> && same<BusDirection, std::int32_t> &&
                  same<BusType, std::int32_t> && same<IoMode, std::int32_t> &&
                  same<UnitID, std::int32_t> && same<ProgramListID, std::int32_t> &&
                  same<KnobMode, std::int32_t>,
              "32-bit enumeration carriers");
// ParamID is unsigned while UnitID above is signed; the checks below keep the two apart as uint32
// and int32.
static_assert(same<ParamID, std::uint32_t> && same<ParamValue, double> &&
                  same<SpeakerArrangement, std::uint64_t> && same<Sample32, float> &&
                  same<Sample64, double> && same<SampleRate, double> &&
                  same<TQuarterNotes, double> && same<TSamples, std::int64_t>,
              "parameter, speaker and sample types");

// Method<Interface, Return, Parameters...> is the exact type of a pointer to such a method.
template <class Interface, class Return, class... Parameters>
using Method = Return (PLUGIN_API Interface::*)(Parameters...);

// The variable arguments start with the return type, so a method without parameters still supplies
// one. Name the interface that declares the method: a pointer taken through a derived interface
// has the base's class type, so CHECK_METHOD(IComponent, initialize, ...) would not compile even
// with the right parameters. An overloaded name would be ambiguous here as well.
#define CHECK_METHOD(Interface, method, ...)                                                       \
    static_assert(same<decltype(&Interface::method), Method<Interface, __VA_ARGS__>>,              \
                  #Interface "::" #method " signature")

// The ID parameter is a const TUID, which decays to const char*.
CHECK_METHOD(FUnknown, queryInterface, tresult, const char*, void**);
CHECK_METHOD(FUnknown, addRef, uint32);
CHECK_METHOD(FUnknown, release, uint32);

CHECK_METHOD(IPluginBase, initialize, tresult, FUnknown*);
CHECK_METHOD(IPluginBase, terminate, tresult);

CHECK_METHOD(IPluginFactory, getFactoryInfo, tresult, PFactoryInfo*);
CHECK_METHOD(IPluginFactory, countClasses, int32);
CHECK_METHOD(IPluginFactory, getClassInfo, tresult, int32, PClassInfo*);
// Both IDs are pointers to const here, unlike the createInstance of IHostApplication further down,
// which takes plain char*.
CHECK_METHOD(IPluginFactory, createInstance, tresult, const char*, const char*, void**);
CHECK_METHOD(IPluginFactory2, getClassInfo2, tresult, int32, PClassInfo2*);
CHECK_METHOD(IPluginFactory3, getClassInfoUnicode, tresult, int32, PClassInfoW*);
CHECK_METHOD(IPluginFactory3, setHostContext, tresult, FUnknown*);

// A TUID without const decays to a writable char*.
CHECK_METHOD(IComponent, getControllerClassId, tresult, char*);
CHECK_METHOD(IComponent, setIoMode, tresult, int32);
CHECK_METHOD(IComponent, getBusCount, int32, int32, int32);
// A reference travels as a pointer in the call, but the type check still separates BusInfo& from
// BusInfo*. The factory's getClassInfo uses the pointer form.
CHECK_METHOD(IComponent, getBusInfo, tresult, int32, int32, int32, BusInfo&);
CHECK_METHOD(IComponent, getRoutingInfo, tresult, RoutingInfo&, RoutingInfo&);
// The state is a one-byte TBool. A C++ bool may have the same size but is another type, so it
// fails the check.
CHECK_METHOD(IComponent, activateBus, tresult, int32, int32, int32, TBool);
CHECK_METHOD(IComponent, setActive, tresult, TBool);
CHECK_METHOD(IComponent, setState, tresult, IBStream*);
CHECK_METHOD(IComponent, getState, tresult, IBStream*);

// SpeakerArrangement is an alias of a 64-bit unsigned integer, so the two arrays appear as
// uint64*; each is followed by its own int32 count.
CHECK_METHOD(IAudioProcessor, setBusArrangements, tresult, uint64*, int32, uint64*, int32);
CHECK_METHOD(IAudioProcessor, getBusArrangement, tresult, int32, int32, uint64&);
CHECK_METHOD(IAudioProcessor, canProcessSampleSize, tresult, int32);
CHECK_METHOD(IAudioProcessor, getLatencySamples, uint32);
CHECK_METHOD(IAudioProcessor, setupProcessing, tresult, ProcessSetup&);
CHECK_METHOD(IAudioProcessor, setProcessing, tresult, TBool);
CHECK_METHOD(IAudioProcessor, process, tresult, ProcessData&);
CHECK_METHOD(IAudioProcessor, getTailSamples, uint32);

CHECK_METHOD(IEditController, setComponentState, tresult, IBStream*);
// The same two signatures are checked under IComponent too. Each interface declares its own pair,
// and the class is part of the method pointer's type.
CHECK_METHOD(IEditController, setState, tresult, IBStream*);
CHECK_METHOD(IEditController, getState, tresult, IBStream*);
CHECK_METHOD(IEditController, getParameterCount, int32);
CHECK_METHOD(IEditController, getParameterInfo, tresult, int32, ParameterInfo&);
CHECK_METHOD(IEditController, getParamStringByValue, tresult, uint32, double, char16*);
// The text goes in through a char16* without const, while IAttributeList::setString takes const
// char16*. Adding const to this declaration would break the check.
CHECK_METHOD(IEditController, getParamValueByString, tresult, uint32, char16*, double&);
CHECK_METHOD(IEditController, normalizedParamToPlain, double, uint32, double);
CHECK_METHOD(IEditController, plainParamToNormalized, double, uint32, double);
CHECK_METHOD(IEditController, getParamNormalized, double, uint32);
CHECK_METHOD(IEditController, setParamNormalized, tresult, uint32, double);
CHECK_METHOD(IEditController, setComponentHandler, tresult, IComponentHandler*);
CHECK_METHOD(IEditController, createView, IPlugView*, const char*);
CHECK_METHOD(IEditController2, setKnobMode, tresult, int32);
CHECK_METHOD(IEditController2, openHelp, tresult, TBool);
CHECK_METHOD(IEditController2, openAboutBox, tresult, TBool);

CHECK_METHOD(IConnectionPoint, connect, tresult, IConnectionPoint*);
CHECK_METHOD(IConnectionPoint, disconnect, tresult, IConnectionPoint*);
CHECK_METHOD(IConnectionPoint, notify, tresult, IMessage*);
CHECK_METHOD(IMessage, getMessageID, const char*);
// The void is the return type: this setter reports no result code.
CHECK_METHOD(IMessage, setMessageID, void, const char*);
CHECK_METHOD(IMessage, getAttributes, IAttributeList*);
CHECK_METHOD(IAttributeList, setInt, tresult, const char*, int64);
CHECK_METHOD(IAttributeList, getInt, tresult, const char*, int64&);
CHECK_METHOD(IAttributeList, setFloat, tresult, const char*, double);
CHECK_METHOD(IAttributeList, getFloat, tresult, const char*, double&);
CHECK_METHOD(IAttributeList, setString, tresult, const char*, const char16*);
CHECK_METHOD(IAttributeList, getString, tresult, const char*, char16*, uint32);
CHECK_METHOD(IAttributeList, setBinary, tresult, const char*, const void*, uint32);
// The data comes back through a reference to a pointer, so the callee hands out an address instead
// of filling a buffer of the caller. setBinary takes the pointer and the size by value.
CHECK_METHOD(IAttributeList, getBinary, tresult, const char*, const void*&, uint32&);

CHECK_METHOD(IUnitInfo, getUnitCount, int32);
CHECK_METHOD(IUnitInfo, getUnitInfo, tresult, int32, UnitInfo&);
CHECK_METHOD(IUnitInfo, getProgramListCount, int32);
CHECK_METHOD(IUnitInfo, getProgramListInfo, tresult, int32, ProgramListInfo&);
CHECK_METHOD(IUnitInfo, getProgramName, tresult, int32, int32, char16*);
CHECK_METHOD(IUnitInfo, getProgramInfo, tresult, int32, int32, const char*, char16*);
CHECK_METHOD(IUnitInfo, hasProgramPitchNames, tresult, int32, int32);
// The third parameter is 16 bits wide, unlike the two int32 values before it.
CHECK_METHOD(IUnitInfo, getProgramPitchName, tresult, int32, int32, int16, char16*);
CHECK_METHOD(IUnitInfo, getSelectedUnit, int32);
CHECK_METHOD(IUnitInfo, selectUnit, tresult, int32);
// The four leading parameters have the same type, so exchanging two of them in the declaration
// would not be noticed here; their order has to be kept by hand.
CHECK_METHOD(IUnitInfo, getUnitByBus, tresult, int32, int32, int32, int32, int32&);
CHECK_METHOD(IUnitInfo, setUnitProgramData, tresult, int32, int32, IBStream*);

CHECK_METHOD(IPlugView, isPlatformTypeSupported, tresult, const char*);
CHECK_METHOD(IPlugView, attached, tresult, void*, const char*);
CHECK_METHOD(IPlugView, removed, tresult);
// This is a float, not a double. The two have different bit layouts, so a mismatch between caller
// and callee would give a meaningless value.
CHECK_METHOD(IPlugView, onWheel, tresult, float);
CHECK_METHOD(IPlugView, onKeyDown, tresult, char16, int16, int16);
CHECK_METHOD(IPlugView, onKeyUp, tresult, char16, int16, int16);
// getSize and onSize have identical types. If they were exchanged in the interface, this check
// would still pass and only their vtable slots would show it.
CHECK_METHOD(IPlugView, getSize, tresult, ViewRect*);
CHECK_METHOD(IPlugView, onSize, tresult, ViewRect*);
CHECK_METHOD(IPlugView, onFocus, tresult, TBool);
CHECK_METHOD(IPlugView, setFrame, tresult, IPlugFrame*);
CHECK_METHOD(IPlugView, canResize, tresult);
CHECK_METHOD(IPlugView, checkSizeConstraint, tresult, ViewRect*);
CHECK_METHOD(IPlugFrame, resizeView, tresult, IPlugView*, ViewRect*);
CHECK_METHOD(IPlugViewContentScaleSupport, setContentScaleFactor, tresult, float);

CHECK_METHOD(IBStream, read, tresult, void*, int32, int32*);
// The buffer is void* without const even for writing, the same as in read.
CHECK_METHOD(IBStream, write, tresult, void*, int32, int32*);
CHECK_METHOD(IBStream, seek, tresult, int64, int32, int64*);
CHECK_METHOD(IBStream, tell, tresult, int64*);

CHECK_METHOD(IParameterChanges, getParameterCount, int32);
CHECK_METHOD(IParameterChanges, getParameterData, IParamValueQueue*, int32);
// The parameter ID is passed by reference to const, so its address travels rather than its 32-bit
// value; the new queue's index comes back through the int32&.
CHECK_METHOD(IParameterChanges, addParameterData, IParamValueQueue*, const uint32&, int32&);
CHECK_METHOD(IParamValueQueue, getParameterId, uint32);
CHECK_METHOD(IParamValueQueue, getPointCount, int32);
CHECK_METHOD(IParamValueQueue, getPoint, tresult, int32, int32&, double&);
CHECK_METHOD(IParamValueQueue, addPoint, tresult, int32, double, int32&);
CHECK_METHOD(IEventList, getEventCount, int32);
CHECK_METHOD(IEventList, getEvent, tresult, int32, Event&);
CHECK_METHOD(IEventList, addEvent, tresult, Event&);

CHECK_METHOD(IHostApplication, getName, tresult, char16*);
// Both IDs are char* without const, so a caller holding a const ID cannot pass it directly.
CHECK_METHOD(IHostApplication, createInstance, tresult, char*, char*, void**);
CHECK_METHOD(IComponentHandler, beginEdit, tresult, uint32);
CHECK_METHOD(IComponentHandler, performEdit, tresult, uint32, double);
CHECK_METHOD(IComponentHandler, endEdit, tresult, uint32);
CHECK_METHOD(IComponentHandler, restartComponent, tresult, int32);
CHECK_METHOD(IComponentHandler2, setDirty, tresult, TBool);
CHECK_METHOD(IComponentHandler2, requestOpenEditor, tresult, const char*);
CHECK_METHOD(IComponentHandler2, startGroupEdit, tresult);
CHECK_METHOD(IComponentHandler2, finishGroupEdit, tresult);
// The parameter ID arrives through a pointer to const, which unlike a reference can be null.
CHECK_METHOD(IComponentHandler3, createContextMenu, IContextMenu*, IPlugView*, const uint32*);
CHECK_METHOD(IContextMenu, getItemCount, int32);
// The target comes back through a pointer to a pointer, whereas addItem and removeItem take the
// target pointer itself and a const item.
CHECK_METHOD(IContextMenu, getItem, tresult, int32, IContextMenuItem&, IContextMenuTarget**);
CHECK_METHOD(IContextMenu, addItem, tresult, const IContextMenuItem&, IContextMenuTarget*);
CHECK_METHOD(IContextMenu, removeItem, tresult, const IContextMenuItem&, IContextMenuTarget*);
// UCoord was checked above to be int32, so coordinates declared with that alias match these two
// parameters.
CHECK_METHOD(IContextMenu, popup, tresult, int32, int32);
CHECK_METHOD(IContextMenuTarget, executeMenuItem, tresult, int32);

// The module's exported functions as a host calls them: GetPluginFactory with the interface
// convention, the entry and exit functions returning a one-byte C++ bool.
static_assert(same<GetFactoryProc, IPluginFactory*(PLUGIN_API*)()> &&
                  same<InitModuleProc, bool (*)()> && same<ExitModuleProc, bool (*)()> &&
                  same<ModuleEntryProc, bool (*)(void*)> && sizeof(bool) == 1,
              "module entry signatures");
} // namespace
