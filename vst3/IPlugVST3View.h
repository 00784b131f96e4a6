#pragma once
#include "vst3/api/CPluginView.h"

class IPlugVST3;

// The host's handle on the plug-in's editor, made by IPlugVST3::createView("editor"). It
// forwards the host's window requests to the editor the plug-in base owns: attached with the
// platform type of the build ("HWND" on Windows, "X11EmbedWindowID" on Linux) opens the editor
// window inside the host's window, removed closes it. Every request that needs the editor fails
// (kResultFalse) while the plug-in has none, except removed and onSize.
//
// Lifetime: the view holds one reference to its plug-in for its whole life, so the plug-in
// outlives every view; it sits in the plug-in's open-view list from construction to destruction.
// The host owns the view's one reference and its last release destroys it. [UI thread]
class IPlugVST3View : public Steinberg::CPluginView
{
public:
    // Adds a reference to plug and enters its open-view list; the count starts at 1 for the host.
    explicit IPlugVST3View(IPlugVST3& plug);

    // kResultTrue for exactly the build's platform type when the plug-in has an editor.
    Steinberg::tresult PLUGIN_API isPlatformTypeSupported(Steinberg::FIDString type) override;
    // Opens the editor window for the build's platform type (any other type opens nothing), then
    // EditorOpened. The parent is not kept as the view's system window. kResultFalse, without
    // EditorOpened, when the window can't be made. On Linux the window runs on the host's run
    // loop, asked of the frame (setFrame comes first): kResultFalse, with nothing opened, when
    // the frame offers none. kResultFalse, changing nothing, while attached already.
    Steinberg::tresult PLUGIN_API attached(void* parent, Steinberg::FIDString type) override;
    // While attached: EditorClosed, then the editor window closes. Then every edit gesture the
    // host has seen begin ends. kResultOk in every case.
    Steinberg::tresult PLUGIN_API removed() override;
    // 0, 0, editor width, editor height (see above).
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // onSize keeps the new rectangle and succeeds, canResize gives kResultFalse: the host does
    // not resize the editor (SDK base).

    FOBJECT_CLASS("IPlugVST3View", CPluginView)

    IPlugVST3& Plug() const { return plug; }

protected:
    // Leaves the open-view list and releases the plug-in reference (which may destroy it).
    ~IPlugVST3View() override;

private:
    IPlugVST3& plug;
    bool open = false; // between a successful attached and removed
};
