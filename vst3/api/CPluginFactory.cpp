/*
 * Answers a host's questions about the registered classes and builds objects of them.
 * registerClass appends entries; the class info calls find one by index through classAt, while
 * createInstance and isClassRegistered find one by class ID through findClass. Both lookups return
 * pointers into the vector, so an entry pointer must not be kept across a later registerClass or
 * removeAllClasses.
 */
#include "CPluginFactory.h"

#include "TextConvert.h"

#include <cstring>

namespace Steinberg
{
CPluginFactory::CPluginFactory(const PFactoryInfo& info) : factoryInfo(info) {}

bool CPluginFactory::registerClass(const PClassInfo2* info, CreateFunction createFunction,
                                   void* context)
{
    // The null test on info must come before the duplicate check, which reads info->cid. A refused
    // duplicate leaves the first entry in place.
    if (info == nullptr || createFunction == nullptr || isClassRegistered(info->cid))
        return false;
    classes.push_back(ClassEntry{*info, createFunction, context});
    return true;
}

bool CPluginFactory::isClassRegistered(const TUID cid) const
{
    return findClass(cid) != nullptr;
}

void CPluginFactory::removeAllClasses()
{
    classes.clear();
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID _iid, void** obj)
{
    // A match on one of the three interface IDs ends the search; other IDs go to FObject.
    if (answerInterface<IPluginFactory>(this, _iid, obj) ||
        answerInterface<IPluginFactory2>(this, _iid, obj) ||
        answerInterface<IPluginFactory3>(this, _iid, obj))
        return kResultOk;
    return FObject::queryInterface(_iid, obj);
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info)
{
    if (info == nullptr)
        return kInvalidArgument;
    *info = factoryInfo;
    return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses()
{
    return static_cast<int32>(classes.size());
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info)
{
    const ClassEntry* entry = classAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    // Copied as 16 raw bytes, because an ID may hold zero bytes that would end a text copy early.
    std::memcpy(info->cid, entry->info.cid, sizeof(TUID));
    info->cardinality = entry->info.cardinality;
    Vst::copyText(entry->info.category, info->category, PClassInfo::kCategorySize);
    Vst::copyText(entry->info.name, info->name, PClassInfo::kNameSize);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info)
{
    const ClassEntry* entry = classAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    *info = entry->info;
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info)
{
    const ClassEntry* entry = classAt(index);
    if (entry == nullptr || info == nullptr)
        return kInvalidArgument;
    const PClassInfo2& source = entry->info;
    std::memcpy(info->cid, source.cid, sizeof(TUID));
    info->cardinality = source.cardinality;
    Vst::copyText(source.category, info->category, PClassInfo::kCategorySize);
    Vst::widenText(source.name, info->name, PClassInfo::kNameSize);
    info->classFlags = source.classFlags;
    Vst::copyText(source.subCategories, info->subCategories, PClassInfoW::kSubCategoriesSize);
    Vst::widenText(source.vendor, info->vendor, PClassInfoW::kVendorSize);
    Vst::widenText(source.version, info->version, PClassInfoW::kVersionSize);
    Vst::widenText(source.sdkVersion, info->sdkVersion, PClassInfoW::kVersionSize);
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString _iid, void** obj)
{
    if (obj == nullptr)
        return kInvalidArgument;
    *obj = nullptr;
    // *obj is already null here, so this and the later early returns leave the caller no stale
    // pointer.
    if (cid == nullptr || _iid == nullptr)
        return kInvalidArgument;
    const ClassEntry* entry = findClass(cid);
    if (entry == nullptr)
        return kNoInterface;
    FUnknown* instance = entry->createFunction(entry->context);
    if (instance == nullptr)
        return kOutOfMemory;
    const tresult result = instance->queryInterface(_iid, obj);
    // On success the count goes 1, 2, 1: creation, queryInterface, this release. When the
    // interface is refused it goes 1, 0 and the object is destroyed, so instance must not be used
    // below.
    instance->release();
    // Whatever error code the object returned, the host sees kNoInterface.
    if (result != kResultOk)
    {
        *obj = nullptr;
        return kNoInterface;
    }
    return kResultOk;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown*)
{
    return kNotImplemented;
}

const CPluginFactory::ClassEntry* CPluginFactory::findClass(const char8* cid) const
{
    // Lets isClassRegistered take a null ID and answer false.
    if (cid == nullptr)
        return nullptr;
    for (const ClassEntry& entry : classes)
    {
        if (iidEqual(entry.info.cid, cid))
            return &entry;
    }
    return nullptr;
}

const CPluginFactory::ClassEntry* CPluginFactory::classAt(int32 index) const
{
    // With two classes, indexes 0 and 1 pass, while -1 and 2 give null, which the callers turn
    // into kInvalidArgument.
    if (index < 0 || index >= static_cast<int32>(classes.size()))
        return nullptr;
    return &classes[static_cast<size_t>(index)];
}
} // namespace Steinberg
