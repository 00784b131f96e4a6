#pragma once
#include "FObject.h"
#include "IPluginFactory.h"

#include <vector>

namespace Steinberg
{
// The module's class factory: the factory info and a list of registered classes, each with a
// create function. Reference counted as an FObject (the count starts at 1); classes are
// registered before the factory is handed out, after that it is only read.
class CPluginFactory : public FObject, public IPluginFactory3
{
public:
    // Returns a new object carrying one reference (its FUnknown), or null.
    using CreateFunction = FUnknown* (*)(void* context);

    explicit CPluginFactory(const PFactoryInfo& info);
    CPluginFactory(const CPluginFactory&) = delete;
    CPluginFactory& operator=(const CPluginFactory&) = delete;

    // Adds a class described by `info` (copied). False for a null info or function, or a class
    // ID that is already registered.
    bool registerClass(const PClassInfo2* info, CreateFunction createFunction,
                       void* context = nullptr);
    bool isClassRegistered(const TUID cid) const;
    void removeAllClasses();

    // IPluginFactory, IPluginFactory2 and IPluginFactory3 are one interface pointer.
    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(FObject)
    FOBJECT_CLASS("CPluginFactory", FObject)

    // kInvalidArgument for a null info, and for an index outside 0 .. countClasses() - 1.
    tresult PLUGIN_API getFactoryInfo(PFactoryInfo* info) override;
    int32 PLUGIN_API countClasses() override;
    tresult PLUGIN_API getClassInfo(int32 index, PClassInfo* info) override;
    tresult PLUGIN_API getClassInfo2(int32 index, PClassInfo2* info) override;
    // Name, vendor and versions widened to UTF-16.
    tresult PLUGIN_API getClassInfoUnicode(int32 index, PClassInfoW* info) override;
    // Calls the create function of class `cid`, asks the new object for `_iid` and drops the
    // creation reference, so the caller holds exactly one. An unknown class or interface gives
    // kNoInterface with *obj null; a failed creation kOutOfMemory.
    tresult PLUGIN_API createInstance(FIDString cid, FIDString _iid, void** obj) override;
    tresult PLUGIN_API setHostContext(FUnknown* context) override; // kNotImplemented

protected:
    ~CPluginFactory() override = default;

private:
    struct ClassEntry
    {
        PClassInfo2 info;
        CreateFunction createFunction;
        void* context;
    };

    const ClassEntry* findClass(const char8* cid) const;
    const ClassEntry* classAt(int32 index) const;

    PFactoryInfo factoryInfo;
    std::vector<ClassEntry> classes;
};
} // namespace Steinberg
