#include "vst3/IPlugVST3View.h"

#include "vst3/IPlugVST3.h"

#include <cstring>

using namespace Steinberg;

namespace
{
bool IsHwnd(FIDString type)
{
    return type != nullptr && std::strcmp(type, kPlatformTypeHWND) == 0;
}
} // namespace

IPlugVST3View::IPlugVST3View(IPlugVST3& owner) : plug(owner)
{
    plug.addRef();
    plug.AddView(this);
}

IPlugVST3View::~IPlugVST3View()
{
    plug.RemoveView(this);
    plug.release();
}

tresult PLUGIN_API IPlugVST3View::isPlatformTypeSupported(FIDString type)
{
    if (plug.Editor() == nullptr)
        return kResultFalse;
    return IsHwnd(type) ? kResultTrue : kResultFalse;
}

tresult PLUGIN_API IPlugVST3View::attached(void* parent, FIDString type)
{
    IEditor* editor = plug.Editor();
    if (editor == nullptr)
        return kResultFalse;
    // The parent is not kept as the view's system window.
    if (IsHwnd(type))
        editor->OpenWindow(parent);
    plug.EditorOpened();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed()
{
    if (IEditor* editor = plug.Editor())
    {
        plug.EditorClosed();
        editor->CloseWindow();
    }
    systemWindow = nullptr;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
    const IEditor* editor = plug.Editor();
    if (editor == nullptr)
        return kResultFalse;
    if (size == nullptr)
        return kInvalidArgument;
    *size = ViewRect{0, 0, editor->Width(), editor->Height()};
    return kResultOk;
}
