/*
 * Lets a host read how a controller groups its parameters into units and which program lists the
 * units use. The host walks units and lists by index; parentUnitId links units into a tree, and
 * programListId leads to the list. From there the program calls take the list's ID, not its index.
 */
#pragma once
#include "FUnknown.h"
#include "IBStream.h"
#include "VstTypes.h"

#include <cstddef>

namespace Steinberg
{
namespace Vst
{
struct UnitInfo
{
    UnitID id;           // kRootUnitId for the root
    UnitID parentUnitId; // kNoParentUnitId for the root
    String128 name;
    ProgramListID programListId; // kNoProgramListId: no programs
};

struct ProgramListInfo
{
    ProgramListID id;
    String128 name;
    // Bounds programIndex in the calls below: a list of 8 programs takes 0 to 7.
    int32 programCount;
};

// Both sides of the binary interface must agree on these offsets: 4 + 4 + 256 bytes of name put
// programListId at 264.
static_assert(sizeof(UnitInfo) == 268 && alignof(UnitInfo) == 4 &&
                  offsetof(UnitInfo, programListId) == 264,
              "UnitInfo layout");
static_assert(sizeof(ProgramListInfo) == 264 && alignof(ProgramListInfo) == 4 &&
                  offsetof(ProgramListInfo, programCount) == 260,
              "ProgramListInfo layout");

// Units (parameter groups) and program lists, queried from the controller. [main thread]
class IUnitInfo : public FUnknown
{
public:
    // Declaration order fixes each method's vtable slot, so reordering or inserting one would make
    // hosts call the wrong method.
    virtual int32 PLUGIN_API getUnitCount() = 0;
    virtual tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) = 0;
    virtual int32 PLUGIN_API getProgramListCount() = 0;
    virtual tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) = 0;
    virtual tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex,
                                              String128 name) = 0;
    virtual tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex,
                                              CString attributeId, String128 attributeValue) = 0;
    virtual tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) = 0;
    virtual tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex,
                                                   int16 midiPitch, String128 name) = 0;
    virtual UnitID PLUGIN_API getSelectedUnit() = 0;
    virtual tresult PLUGIN_API selectUnit(UnitID unitId) = 0;
    virtual tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex,
                                            int32 channel, UnitID& unitId) = 0;
    // With programIndex -1 the first argument is a unit ID, otherwise a program list ID.
    virtual tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex,
                                                  IBStream* data) = 0;

    static constexpr Uid iid = makeUid(0x3D4BD6B5, 0x913A4FD2, 0xA886E768, 0xA5EB92C1);
};
} // namespace Vst
} // namespace Steinberg
