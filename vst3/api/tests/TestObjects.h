/*
 * Provides stand-alone host objects and an effect class for tests that need both ends of the
 * interfaces. The two host objects count references without ever deleting themselves, so a test
 * can compare refs before and after a call to see what was kept. The effect is the opposite case:
 * it is owned by its references and reports its own destruction through a flag.
 */
#pragma once
// Small host-side objects and a plug-in subclass shared by the support-class tests.
#include "vst3/api/IEditController.h"
#include "vst3/api/IHostApplication.h"
#include "vst3/api/SingleComponentEffect.h"
#include "vst3/api/TextConvert.h"

#include <string>
#include <vector>

namespace testobjects
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// Host objects live on the test's stack; `refs` counts the references others hold on them.
class TestHostContext : public IHostApplication
{
public:
    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override
    {
        if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IHostApplication::iid))
        {
            *obj = static_cast<IHostApplication*>(this);
            // The pointer handed out carries a reference, so refs stays raised until the receiver
            // releases it.
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API getName(String128 name) override
    {
        widenText("Test Host", name);
        return kResultOk;
    }
    tresult PLUGIN_API createInstance(TUID, TUID, void** obj) override
    {
        *obj = nullptr;
        // Clearing the output first means a caller that ignores the result code finds null and not
        // a stale pointer.
        return kNotImplemented;
    }

    uint32 refs = 0;
};

class RecordingHandler : public IComponentHandler
{
public:
    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override
    {
        if (iidEqual(_iid, FUnknown::iid) || iidEqual(_iid, IComponentHandler::iid))
        {
            *obj = static_cast<IComponentHandler*>(this);
            addRef();
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API beginEdit(ParamID id) override
    {
        calls.push_back("begin " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override
    {
        // std::to_string prints a double with six decimals, so performEdit(3, 0.5) is recorded as
        // "perform 3 0.500000"; expected strings have to be written that way.
        calls.push_back("perform " + std::to_string(id) + " " + std::to_string(value));
        return kResultOk;
    }
    tresult PLUGIN_API endEdit(ParamID id) override
    {
        calls.push_back("end " + std::to_string(id));
        return kResultOk;
    }
    tresult PLUGIN_API restartComponent(int32 flags) override
    {
        calls.push_back("restart " + std::to_string(flags));
        return kResultOk;
    }

    uint32 refs = 0;
    // One string per call, in the order received, so a test can check the sequence as well as the
    // arguments.
    std::vector<std::string> calls;
};

// A plug-in built on SingleComponentEffect, as a binding would make one; sets *destroyed when
// its last reference goes.
class TestEffect : public SingleComponentEffect
{
public:
    explicit TestEffect(bool* destroyedFlag = nullptr) : destroyed(destroyedFlag) {}

    FOBJECT_CLASS("TestEffect", SingleComponentEffect)

    using SingleComponentEffect::audioInputs;
    using SingleComponentEffect::parameters;

protected:
    // Protected, so a test can neither put an effect on the stack nor delete it; it has to use new
    // and release.
    ~TestEffect() override
    {
        if (destroyed != nullptr)
            *destroyed = true;
    }

private:
    // May be null. Otherwise the bool must outlive the effect, because the destructor writes to
    // it.
    bool* destroyed;
};

inline std::u16string widened(const char* text)
{
    // Holds 127 units and the terminator, so longer text comes back cut.
    String128 out;
    widenText(text, out);
    return out;
}
} // namespace testobjects
