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
    if (plug.Editor() == nullptr)
        return kResultFalse;
    // With the platform type "HWND" the editor window opens here as a child of the parent, once
    // the editor seam (IEditor) offers its window operations; the parent is not kept as the
    // view's system window.
    plug.EditorOpened();
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::removed()
{
    if (plug.Editor() != nullptr)
        plug.EditorClosed(); // then the editor window closes (editor seam, as for attached)
    systemWindow = nullptr;
    return kResultOk;
}

tresult PLUGIN_API IPlugVST3View::getSize(ViewRect*)
{
    // Without an editor there is no size; the editor's width and height come with the editor
    // seam's window operations, so until then no size is given either way.
    return kResultFalse;
}
