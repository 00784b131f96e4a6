#include "editor/IControl.h"

#include "editor/IGraphics.h"
#include "framework/IPlugBase.h"

#include <cmath>
#include <cstring>

IControl::IControl(IPlugBase* plug, const IRectangle& area, int param, const IBlend& blendMode)
    : plugin(plug), drawArea(area), hitArea(area), paramIdx(param), blend(blendMode)
{
}

IControl::~IControl() = default;

void IControl::OnMouseDown(int, int, const IMouseModifiers& mods)
{
    if (mods.right)
        PromptForValue();
}

void IControl::OnMouseUp(int, int, const IMouseModifiers&) {}

void IControl::OnMouseDrag(int, int, int, int, const IMouseModifiers&) {}

void IControl::OnMouseDoubleClick(int, int, const IMouseModifiers&)
{
    const double def = DefaultValue();
    if (def >= 0.0)
    {
        SetValue(def);
        MarkDirty(true);
    }
}

void IControl::OnMouseWheel(int, int, const IMouseModifiers& mods, int delta)
{
    const double step = mods.control || mods.shift ? 0.001 : 0.01;
    SetValue(Value() + delta * step);
    MarkDirty(true);
}

bool IControl::OnKeyDown(int, int, int)
{
    return false;
}

void IControl::OnMouseOver(int, int, const IMouseModifiers&) {}

void IControl::OnMouseOut() {}

void IControl::SetValueFromParam(double normalized)
{
    if (DefaultValue() < 0.0)
    {
        // The first value the plug-in pushes is the default, shown without a redraw request.
        value.store(normalized, std::memory_order_relaxed);
        defaultValue.store(normalized, std::memory_order_relaxed);
        return;
    }
    if (normalized != Value())
    {
        value.store(normalized, std::memory_order_relaxed);
        // Pending before dirty: a MarkClean between the two then turns the pending bit into
        // dirty, and one after them leaves dirty standing, so the change is drawn either way.
        SetRedrawPending();
        MarkDirty(false);
    }
}

void IControl::SetTextFromEntry(const char*) {}

void IControl::SetHidden(bool hide)
{
    hidden = hide;
    SetRedrawPending();
    MarkDirty(false);
}

void IControl::SetGrayed(bool gray)
{
    grayed = gray;
    blend.weight = gray ? 0.25f : 1.0f;
    MarkDirty(false);
}

bool IControl::HitTest(int x, int y) const
{
    return hitArea.Contains(x, y);
}

void IControl::MarkDirty(bool pushToParam)
{
    const double v = Value();
    if (v < lowerLimit)
        SetValue(lowerLimit);
    else if (!(v <= upperLimit))
        SetValue(upperLimit); // also a value that is not a number, as the parameter takes it
    // Release: a draw pass that sees the flag (acquire) also sees the value stored before it.
    flags.fetch_or(kDirty, std::memory_order_release);

    if (!pushToParam || plugin == nullptr || paramIdx < 0)
        return;
    plugin->SetParamFromEditor(paramIdx, Value());
    const IPlugParameter* param = plugin->Param(paramIdx);
    if (param == nullptr)
        return;
    if (linkedValueText != nullptr)
    {
        char display[32];
        param->FormatValue(display);
        std::string shown = display;
        shown += ' ';
        shown += param->UnitTextForHost();
        linkedValueText->SetText(shown.c_str());
    }
    if (linkedNameText != nullptr)
        linkedNameText->SetText(param->Name());
}

void IControl::MarkClean()
{
    // One atomic step from (dirty, pending) to (pending, false). The audio thread sets pending
    // and then dirty after storing a value; whichever of its two steps this falls between, a
    // dirty bit stands afterwards, so the next pass draws the value.
    std::uint8_t old = flags.load(std::memory_order_relaxed);
    while (!flags.compare_exchange_weak(old, (old & kRedrawPending) != 0 ? kDirty : 0,
                                        std::memory_order_acq_rel, std::memory_order_relaxed))
    {
    }
}

bool IControl::IsDirty() const
{
    return (flags.load(std::memory_order_acquire) & kDirty) != 0;
}

void IControl::SetAuxValueFromParam(int k, double normalized)
{
    if (k < 0 || k >= AuxParamCount())
        return;
    AuxBinding& binding = *aux[static_cast<std::size_t>(k)];
    if (binding.value.load(std::memory_order_relaxed) != normalized)
    {
        binding.value.store(normalized, std::memory_order_relaxed);
        SetRedrawPending();
        MarkDirty(false);
    }
}

void IControl::SetValueFromUser(double normalized)
{
    if (normalized != Value())
    {
        SetValue(normalized);
        SetRedrawPending();
        MarkDirty(true);
    }
}

void IControl::PromptForValue()
{
    if (paramIdx < 0 || promptDisabled || plugin == nullptr)
        return;
    IPlugParameter* param = plugin->Param(paramIdx);
    if (param == nullptr)
        return;
    IRectangle area = drawArea;
    if (param->ValueTextCount() == 0)
    {
        // A 30 × 16 box centred on the control, for a text entry.
        const int cx = static_cast<int>((drawArea.left + drawArea.right) * 0.5f);
        const int cy = static_cast<int>((drawArea.top + drawArea.bottom) * 0.5f);
        area = IRectangle(cx - 15, cy - 8, cx + 15, cy + 8);
    }
    if (editor != nullptr)
        editor->PromptParamInput(this, param, area);
    SetRedrawPending();
}

int IControl::FrameForValue(double v, int frameCount)
{
    if (frameCount < 2)
        return 1;
    const double f = std::trunc((frameCount - 1) * v + 0.5) + 1.0;
    // Compared as doubles first, so a value far outside 0..1 (or not a number) can't overflow.
    if (!(f >= 1.0))
        return 1;
    if (f > frameCount)
        return frameCount;
    return static_cast<int>(f);
}

int IControl::AuxParamIdx(int k) const
{
    if (k < 0 || k >= AuxParamCount())
        return -1;
    return aux[static_cast<std::size_t>(k)]->paramIdx;
}

void IControl::AddAuxParam(int auxParamIdx)
{
    aux.push_back(std::make_unique<AuxBinding>(auxParamIdx));
}

double IControl::AuxValue(int k) const
{
    if (k < 0 || k >= AuxParamCount())
        return 0.0;
    return aux[static_cast<std::size_t>(k)]->value.load(std::memory_order_relaxed);
}

void IControl::SetAuxValue(int k, double normalized)
{
    if (k >= 0 && k < AuxParamCount())
        aux[static_cast<std::size_t>(k)]->value.store(normalized, std::memory_order_relaxed);
}

void IControl::SetLimits(double lower, double upper)
{
    lowerLimit = lower;
    upperLimit = upper;
}

bool IControl::IsRedrawPending() const
{
    return (flags.load(std::memory_order_acquire) & kRedrawPending) != 0;
}

void IControl::SetRedrawPending()
{
    flags.fetch_or(kRedrawPending, std::memory_order_release);
}

void IControl::SetText(const char* newText)
{
    const char* t = newText != nullptr ? newText : "";
    if (text == t)
        return;
    MarkDirty(false);
    text = t;
}
