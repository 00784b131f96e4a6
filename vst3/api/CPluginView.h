#pragma once
#include "FObject.h"
#include "IPlugView.h"

namespace Steinberg
{
// Base of an editor view: keeps the view rectangle, the host frame and the system window it is
// attached to. Subclasses open and close their window in attached / removed. [UI thread]
class CPluginView : public FObject, public IPlugView
{
public:
    // `rect` is copied; null gives an empty rectangle.
    explicit CPluginView(const ViewRect* rect = nullptr);

    // kResultFalse: no platform is supported here.
    tresult PLUGIN_API isPlatformTypeSupported(FIDString type) override;
    // Keeps `parent` as the system window and calls attachedToParent; kResultOk.
    tresult PLUGIN_API attached(void* parent, FIDString type) override;
    // Calls removedFromParent and forgets the system window; kResultOk.
    tresult PLUGIN_API removed() override;
    tresult PLUGIN_API onWheel(float distance) override; // kResultFalse
    tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode,
                                 int16 modifiers) override;                          // kResultFalse
    tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) override; // kResultFalse
    // Writes the view rectangle; kInvalidArgument for null.
    tresult PLUGIN_API getSize(ViewRect* size) override;
    // Stores `newSize` as the view rectangle when given; kResultTrue.
    tresult PLUGIN_API onSize(ViewRect* newSize) override;
    tresult PLUGIN_API onFocus(TBool state) override; // kResultFalse
    // Keeps `frame` without a reference (the host clears it before the view goes away).
    tresult PLUGIN_API setFrame(IPlugFrame* frame) override;
    tresult PLUGIN_API canResize() override;                         // kResultFalse
    tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) override; // kResultFalse

    tresult PLUGIN_API queryInterface(const TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(FObject)
    FOBJECT_CLASS("CPluginView", FObject)

    const ViewRect& getRect() const { return rect; }
    void setRect(const ViewRect& newRect) { rect = newRect; }
    void* getSystemWindow() const { return systemWindow; }
    bool isAttached() const { return systemWindow != nullptr; }
    // Borrowed; null until the host sets a frame.
    IPlugFrame* getFrame() const { return plugFrame; }

protected:
    ~CPluginView() override = default;

    // Hooks called by attached (after the window is stored) and removed (before it is dropped).
    virtual void attachedToParent() {}
    virtual void removedFromParent() {}

    ViewRect rect{};
    void* systemWindow = nullptr;
    IPlugFrame* plugFrame = nullptr;
};
} // namespace Steinberg
