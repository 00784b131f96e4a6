// The editor core: construction, building the control list, the window operations' defaults,
// values both ways between controls and the plug-in base, and the timer's tick. Drawing is in
// IGraphicsDraw.cpp, input dispatch in IGraphicsInput.cpp, the display scale and the picture
// cache in IGraphicsScale.cpp.
#include "editor/IGraphics.h"

#include "editor/IBitmapControl.h"
#include "editor/lice/LICE.h"
#include "framework/IPlugBase.h"
#include "framework/IPlugLock.h"

#include <chrono>
#include <cstring>
#include <string>
#include <utility>

IGraphics::IGraphics(IPlugBase& plug, int w, int h, int fps)
    : plugin(plug), width(w), height(h), frameRate(fps)
{
}

IGraphics::~IGraphics()
{
    // Members would otherwise go in reverse order of declaration, the surface before the controls.
    // Spelling the order out lets controls, which point back to this editor, go while it still has
    // its surface.
    ReleaseScaledPictures();
    keyCatcher.reset();
    controls.clear();
    surface.reset();
}

void IGraphics::Resize(int w, int h)
{
    width = w;
    height = h;
    // The capture and hover values are indexes into the list emptied below. Left standing, they
    // would name whatever control is added at that place next.
    ReleaseMouseCapture();
    mouseOverIdx = -1;
    {
        // The audio thread walks the list (SetControlsFromParam) holding the plug-in lock.
        IPlugLockGuard guard(plugin.PluginLock());
        controls.clear();
    }
    // Needs the new width and height, since the surface is sized from them times the scale: 400
    // logical pixels at 1.5 give 600. The key catcher is outside the list and survives the resize.
    MakeSurface();
    plugin.EditorSizeChanged(WindowWidth(), WindowHeight());
}

int IGraphics::ShowMessageBox(const char*, const char*, int)
{
    return 0;
}

void IGraphics::HostDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::ModuleDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::DesktopDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::LocalAppDataDirectory(std::string& out)
{
    out.clear();
}

void IGraphics::PromptForFile(std::string& fileName, int, std::string&, const char*)
{
    fileName.clear();
}

bool IGraphics::PromptForColor(IColorArgb&, const char*)
{
    return false;
}

bool IGraphics::OpenUrl(const char*, const char*, const char*, const char*)
{
    return false;
}

void IGraphics::HidePointer() {}

void IGraphics::ShowPointer() {}

void IGraphics::AddBackground(int resourceId, const char* fileName)
{
    const IBitmapStrip strip = LoadBitmapStrip(resourceId, fileName, 1);
    auto background =
        std::make_unique<IBitmapControl>(&plugin, IRectangle(0, 0, strip.width, strip.height), -1,
                                         strip, IBlend(IBlend::kBlendCopy, 1.0f));
    background->SetEditor(this);
    // Taken only once the picture is loaded, so the audio thread waits for no more than the
    // insertion.
    IPlugLockGuard guard(plugin.PluginLock());
    // Inserting at the front moves every control already in the list up by one, so an index that
    // AddControl returned earlier no longer fits.
    controls.insert(controls.begin(), std::move(background));
}

int IGraphics::AddControl(std::unique_ptr<IControl> control)
{
    if (!control)
        return -1;
    control->SetEditor(this);
    IPlugLockGuard guard(plugin.PluginLock());
    controls.push_back(std::move(control));
    return ControlCount() - 1;
}

void IGraphics::SetKeyCatcher(std::unique_ptr<IControl> control)
{
    if (control)
        control->SetEditor(this);
    // Kept apart from the list, so the key catcher gets neither timer ticks nor parameter values
    // from the loops below.
    keyCatcher = std::move(control);
}

void IGraphics::PrepareDrawing()
{
    MakeSurface();
}

void IGraphics::TimerTick(double seconds)
{
    // A size from a project loaded meanwhile: the window takes it and the host is asked to.
    if (plugin.ApplyLoadedEditorSize())
        plugin.EditorSizeChanged(WindowWidth(), WindowHeight());
    for (const std::unique_ptr<IControl>& control : controls)
        control->OnTimerTick(seconds);
}

double IGraphics::TickClock()
{
    // The clock's starting point is arbitrary; only differences between two readings mean
    // something.
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void IGraphics::SetControlsFromParam(int paramIdx, double value, bool isNormalized)
{
    if (!isNormalized)
    {
        const IPlugParameter* param = plugin.Param(paramIdx);
        if (param == nullptr)
            return;
        value = param->NormalizeValue(value);
    }
    for (const std::unique_ptr<IControl>& control : controls)
    {
        // No else follows: a control may show the same parameter as its main value and in an
        // auxiliary binding, and then gets both.
        if (control->ParamIdx() == paramIdx)
            control->SetValueFromParam(value);
        const int auxCount = control->AuxParamCount();
        for (int k = 0; k < auxCount; ++k)
        {
            if (control->AuxParamIdx(k) == paramIdx)
            {
                control->SetAuxValueFromParam(k, value);
                // The first matching binding takes the value; a further one to the same parameter
                // in this control is not updated.
                break;
            }
        }
    }
}

void IGraphics::PromptParamInput(IControl* control, IPlugParameter* param, const IRectangle& area)
{
    if (control == nullptr || param == nullptr)
        return;
    // A list gets the popup even without texts, while a switch without texts falls through to the
    // text entry.
    const bool popup = param->Kind() == kParamList ||
                       (param->Kind() == kParamSwitch && param->ValueTextCount() > 0);
    if (popup)
    {
        char display[32];
        param->FormatValue(display);
        IPopupMenu menu(IPopupMenu::kNumberNone);
        for (int v = 0; v < param->ValueTextCount(); ++v)
        {
            const char* text = param->ValueText(v);
            // The current item is found by its text, so entries with equal texts are ticked
            // together.
            menu.AddItem(text, std::strcmp(text, display) == 0 ? IPopupMenuItem::kChecked : 0);
        }
        // The item's index is used as the parameter's plain value, so the loop must add one item
        // per value, in order. A dismissed menu gives null and leaves the value alone.
        if (IPopupMenu* chosen = PopupMenu(menu, area))
            control->SetValueFromUser(param->NormalizeValue(chosen->ChosenItemIdx()));
        return;
    }
    char initial[32];
    param->FormatNumber(param->Value(), initial);
    // This only opens the entry; the typed text comes back later through CommitEntryText.
    OpenTextEntry(control, control->TextStyle(), area, initial, param);
}

IControl* IGraphics::GetControl(int idx) const
{
    // Lets callers pass −1, the index for no capture or no hover, and get null.
    if (idx < 0 || idx >= ControlCount())
        return nullptr;
    return controls[static_cast<std::size_t>(idx)].get();
}

LICE_IBitmap* IGraphics::Surface() const
{
    return surface.get();
}

void IGraphics::MakeSurface()
{
    // The new bitmap starts without the old picture, and pointers taken from Surface() before are
    // no longer valid.
    surface = std::make_unique<LICE_SysBitmap>(WindowWidth(), WindowHeight());
}

void IGraphics::MarkAllDirty()
{
    for (const std::unique_ptr<IControl>& control : controls)
        control->MarkDirty(false);
}

void IGraphics::CommitEntryText(IControl& control, IPlugParameter* param, const char* text)
{
    if (param != nullptr)
        control.SetValueFromUser(param->NormalizeValue(param->ParseValue(text)));
    else
        control.SetTextFromEntry(text);
}

int IGraphics::TimerIntervalMs() const
{
    if (frameRate <= 0)
        return 1000;
    // At 60 frames a second, 16.67 is cut to 16 ms. Rates above 1000 would be cut to 0, hence the
    // fixed 1.
    return frameRate > 1000 ? 1 : static_cast<int>(1000.0 / frameRate);
}
