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

tresult PLUGIN_API IPlugVST3View::attached(void*, FIDString)
{
    // The editor window opens with the editor's window operations, which the editor seam does
    // not offer yet; until then the plug-in has no editor and the view opens nothing.
    if (plug.Editor() == nullptr)
        return kResultFalse;
    plug.EditorOpened();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed()
{
    if (plug.Editor() != nullptr)
        plug.EditorClosed();
    systemWindow = nullptr;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect* size)
{
    if (plug.Editor() == nullptr || size == nullptr)
        return kResultFalse;
    *size = ViewRect{0, 0, rect.getWidth(), rect.getHeight()};
    return kResultOk;
}
