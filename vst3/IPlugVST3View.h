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
class IPlugVST3View : public Steinberg::CPluginView, public Steinberg::IPlugViewContentScaleSupport
{
public:
    // Adds a reference to plug and enters its open-view list; the count starts at 1 for the host.
    // The first view of a plug-in puts its editor back at 1× with no factor from a host.
    explicit IPlugVST3View(IPlugVST3& plug);

    // Answers IPlugViewContentScaleSupport too.
    Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID _iid, void** obj) override;
    FOBJECT_REFCOUNT(CPluginView)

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
    // 0, 0, the editor window's width and height: round(layout size × scale), or the size asked
    // of the host for a new scale while its answer is pending.
    Steinberg::tresult PLUGIN_API getSize(Steinberg::ViewRect* size) override;
    // Keeps the new rectangle and succeeds. When it is the size asked for a new scale, the editor
    // takes that scale (its window the new size); while that answer is pending, other sizes
    // change nothing. Otherwise, while attached, an allowed size (see checkSizeConstraint) other
    // than the editor window's is the user's (the host's window edge dragged): the editor takes
    // it and keeps it (IEditor::SetUserSize). Other sizes leave the editor as it is.
    Steinberg::tresult PLUGIN_API onSize(Steinberg::ViewRect* newSize) override;
    // kResultTrue when the plug-in has an editor that can take other sizes.
    Steinberg::tresult PLUGIN_API canResize() override;
    // Turns the rectangle (its left and top kept) into the nearest size the editor takes: the
    // layout's aspect ratio, 1× to 4× of it, whole pixels. kResultTrue; kResultFalse, asked
    // unchanged, for an editor of a fixed size or none; kInvalidArgument for null.
    Steinberg::tresult PLUGIN_API checkSizeConstraint(Steinberg::ViewRect* asked) override;
    // A finite factor from 1 to 4, when the plug-in has an editor: before attached the editor
    // takes it at once (getSize and attached follow it); while attached the view asks the frame
    // to resizeView to the new size and the editor takes the factor with the host's onSize of
    // that size. kResultFalse, with nothing changed, for any other factor, without an editor, or
    // when the frame refuses the new size (no frame: the editor takes it at once).
    Steinberg::tresult PLUGIN_API setContentScaleFactor(Steinberg::ScaleFactor factor) override;

    FOBJECT_CLASS("IPlugVST3View", CPluginView)

    IPlugVST3& Plug() const { return plug; }
    // [UI thread] The editor's grip asks for a window size: the frame's resizeView of it. True
    // when the host took it (its onSize, often inside resizeView, hands the editor the size);
    // false while not attached, without a frame, while a scale change awaits the host, or when
    // the host refuses.
    bool RequestSize(int width, int height);

protected:
    // Leaves the open-view list and releases the plug-in reference (which may destroy it).
    ~IPlugVST3View() override;

private:
    IPlugVST3& plug;
    bool open = false;         // between a successful attached and removed
    bool scalePending = false; // a resizeView for pendingScale awaits the host's onSize
    double pendingScale = 1.0;
    Steinberg::ViewRect pendingSize{};
};
