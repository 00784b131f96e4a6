#pragma once

#include <memory>

class IEditorControl;
class IEditorRunLoop;

// What the plug-in base needs of an editor. The editor implements it; once attached to the
// plug-in base (AttachEditor) the base owns it and destroys it before anything else of its own.
class IEditor
{
public:
    virtual ~IEditor() = default;

    // [constructing thread] Creates the drawing surface; called once when the editor is attached.
    virtual void PrepareDrawing() = 0;
    // [any thread; the audio thread with the plug-in lock held] Shows a parameter's value in every
    // control bound to it. A plain value (isNormalized false) is normalised by the parameter first.
    virtual void SetControlsFromParam(int paramIdx, double value, bool isNormalized) = 0;
    // The controls in list order; Control returns nullptr outside 0 .. ControlCount() − 1. The
    // editor keeps ownership.
    virtual int ControlCount() const = 0;
    virtual IEditorControl* Control(int idx) = 0;

    // [UI thread] The editor window, for the host's view of the plug-in: OpenWindow makes it a
    // child of the host's window (a platform window handle, borrowed) and returns its own handle
    // (nullptr when it could not be made); CloseWindow destroys it. Width and Height are the
    // editor's size in pixels.
    virtual void* OpenWindow(void* parent) = 0;
    virtual void CloseWindow() = 0;
    // [UI thread] Where the window's events and timer run on a system without a global GUI loop:
    // on Linux the host's run loop, given before OpenWindow; an open window keeps its own share of
    // it until it closes. Null forgets it. Editors whose system has a GUI loop ignore it.
    virtual void SetHostRunLoop(std::shared_ptr<IEditorRunLoop> runLoop) { (void)runLoop; }
    virtual int Width() const = 0;
    virtual int Height() const = 0;

    // [UI thread] The display scale. The layout stays Width() × Height() logical pixels; the
    // window is WindowWidth() × WindowHeight() physical ones, round(size × factor) each.
    // SetScaleFactor takes a finite factor from 1 to 4 (from the host, which then always wins
    // over what the editor finds out itself): the editor draws at it from now on and an open
    // window takes the new size. Anything else changes nothing and gives false.
    virtual bool SetScaleFactor(double factor) { return factor == 1.0; }
    virtual double ScaleFactor() const { return 1.0; }
    virtual int WindowWidth() const { return Width(); }
    virtual int WindowHeight() const { return Height(); }
    // [UI thread] A new host view: back to 1×, with no factor from the host (a size the user
    // chose stays). Ignored while the window is open.
    virtual void ResetScaleFactor() {}

    // [UI thread] The user's size, for every binding's resize protocol (a host's window edge, the
    // editor's own grip). The allowed sizes keep the layout's aspect ratio, from 1× to 4× of it
    // in whole pixels: width W from Width() to 4 × Width(), height round(Height() × W / Width()).
    // ConstrainSize turns an asked window size into the nearest allowed one (nearest as points
    // in the plane) and answers true; false, leaving the size at the window's, for an editor of
    // a fixed size.
    virtual bool ConstrainSize(int& width, int& height) const
    {
        width = WindowWidth();
        height = WindowHeight();
        return false;
    }
    // The user chose a window size (constrained as above): the editor draws at the factor
    // width / Width() from now on and keeps that size for this plug-in instance, over any later
    // display scale. False, with nothing changed, for an editor of a fixed size.
    virtual bool SetUserSize(int width, int height)
    {
        (void)width;
        (void)height;
        return false;
    }
    // The size the user chose, if any (false: none, the display scale rules).
    virtual bool UserSize(int& width, int& height) const
    {
        (void)width;
        (void)height;
        return false;
    }
};
