#pragma once
#include "FUnknown.h"

#include <cstddef>

namespace Steinberg
{
// What a module's factory says about itself. 8-bit text fields, zero-terminated within their size.
struct PFactoryInfo
{
    enum FactoryFlags
    {
        kNoFlags = 0,
        kClassesDiscardable = 1 << 0,      // the host must not cache the class list
        kLicenseCheck = 1 << 1,            // legacy
        kComponentNonDiscardable = 1 << 3, // the module stays loaded until the process ends
        kUnicode = 1 << 4                  // class infos are also offered as UTF-16 (set it)
    };
    enum
    {
        kURLSize = 256,
        kEmailSize = 128,
        kNameSize = 64
    };

    char8 vendor[kNameSize];
    char8 url[kURLSize];
    char8 email[kEmailSize];
    int32 flags; // FactoryFlags
};

// One class a factory can create (8-bit texts).
struct PClassInfo
{
    enum ClassCardinality
    {
        kManyInstances = 0x7FFFFFFF
    };
    enum
    {
        kCategorySize = 32,
        kNameSize = 64
    };

    TUID cid;
    int32 cardinality; // kManyInstances
    char8 category[kCategorySize];
    char8 name[kNameSize];
};

// PClassInfo plus flags, sub-categories, vendor and versions (8-bit texts).
struct PClassInfo2
{
    enum
    {
        kSubCategoriesSize = 128,
        kVendorSize = 64,
        kVersionSize = 64
    };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char8 name[PClassInfo::kNameSize];
    uint32 classFlags;                       // Vst::ComponentFlags
    char8 subCategories[kSubCategoriesSize]; // names joined by '|', e.g. "Fx|Dynamics"
    char8 vendor[kVendorSize];
    char8 version[kVersionSize];
    char8 sdkVersion[kVersionSize]; // "VST <version>"
};

// PClassInfo2 with UTF-16 name, vendor and versions; category and sub-categories stay 8-bit.
struct PClassInfoW
{
    enum
    {
        kSubCategoriesSize = 128,
        kVendorSize = 64,
        kVersionSize = 64
    };

    TUID cid;
    int32 cardinality;
    char8 category[PClassInfo::kCategorySize];
    char16 name[PClassInfo::kNameSize];
    uint32 classFlags;
    char8 subCategories[kSubCategoriesSize];
    char16 vendor[kVendorSize];
    char16 version[kVersionSize];
    char16 sdkVersion[kVersionSize];
};

static_assert(sizeof(PFactoryInfo) == 452 && alignof(PFactoryInfo) == 4, "PFactoryInfo layout");
static_assert(sizeof(PClassInfo) == 116 && alignof(PClassInfo) == 4, "PClassInfo layout");
static_assert(sizeof(PClassInfo2) == 440 && alignof(PClassInfo2) == 4, "PClassInfo2 layout");
static_assert(sizeof(PClassInfoW) == 696 && alignof(PClassInfoW) == 4, "PClassInfoW layout");
static_assert(offsetof(PClassInfoW, classFlags) == 180 && offsetof(PClassInfoW, vendor) == 312,
              "PClassInfoW layout");

// The module's class factory, handed out by GetPluginFactory. [main thread]
class IPluginFactory : public FUnknown
{
public:
    virtual tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) = 0;
    virtual int32 PLUGIN_API countClasses() = 0;
    virtual tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) = 0;
    // `cid` and `_iid` point at 16-byte binary IDs, not text. On success *obj carries one
    // reference owned by the caller; an unknown class or interface gives kNoInterface and null.
    virtual tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) = 0;

    static constexpr Uid iid = makeUid(0x7A4D811C, 0x52114A1F, 0xAED9D2EE, 0x0B43BF9F);
};

class IPluginFactory2 : public IPluginFactory
{
public:
    virtual tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) = 0;

    static constexpr Uid iid = makeUid(0x0007B650, 0xF24B4C0B, 0xA464EDB9, 0xF00B2ABB);
};

class IPluginFactory3 : public IPluginFactory2
{
public:
    virtual tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
    virtual tresult PLUGIN_API setHostContext(FUnknown* context) = 0;

    static constexpr Uid iid = makeUid(0x4555A2AB, 0xC1234E57, 0x9B122910, 0x36878931);
};

// Signatures of the module's exported functions (all extern "C", unmangled). GetPluginFactory
// returns a factory whose one reference belongs to the caller.
using GetFactoryProc = IPluginFactory*(PLUGIN_API*)();
using InitModuleProc = bool (*)();              // Windows InitDll
using ExitModuleProc = bool (*)();              // Windows ExitDll, Linux ModuleExit
using ModuleEntryProc = bool (*)(void* handle); // Linux ModuleEntry (gets the dlopen handle)
} // namespace Steinberg
