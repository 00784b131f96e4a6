/*
 * Gives an editor view default answers that refuse keys, wheel, resizing and platform types, and
 * keeps the rectangle, frame and parent window the host passes in. A subclass overrides what it
 * supports and can manage its window in the attachedToParent and removedFromParent hooks.
 */
#include "CPluginView.h"

namespace Steinberg
{
CPluginView::CPluginView(const ViewRect* initialRect)
{
    if (initialRect != nullptr)
        rect = *initialRect;
}

tresult PLUGIN_API CPluginView::isPlatformTypeSupported(FIDString)
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::attached(void* parent, FIDString)
{
    // Stored before the hook, so getSystemWindow and isAttached already answer for the new parent
    // inside it.
    systemWindow = parent;
    attachedToParent();
    return kResultOk;
}

tresult PLUGIN_API CPluginView::removed()
{
    // The hook runs while systemWindow is still set, so a subclass can still reach the parent
    // while closing.
    removedFromParent();
    systemWindow = nullptr;
    return kResultOk;
}

tresult PLUGIN_API CPluginView::onWheel(float)
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::onKeyDown(char16, int16, int16)
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::onKeyUp(char16, int16, int16)
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::getSize(ViewRect* size)
{
    if (size == nullptr)
        return kInvalidArgument;
    *size = rect;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::onSize(ViewRect* newSize)
{
    if (newSize != nullptr)
        rect = *newSize;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::onFocus(TBool)
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::setFrame(IPlugFrame* frame)
{
    plugFrame = frame;
    return kResultTrue;
}

tresult PLUGIN_API CPluginView::canResize()
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::checkSizeConstraint(ViewRect*)
{
    return kResultFalse;
}

tresult PLUGIN_API CPluginView::queryInterface(const TUID _iid, void** obj)
{
    if (answerInterface<IPlugView>(this, _iid, obj))
        return kResultOk;
    return FObject::queryInterface(_iid, obj);
}
} // namespace Steinberg
