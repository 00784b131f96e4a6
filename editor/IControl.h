#pragma once
#include "editor/IBlend.h"
#include "editor/IMouseModifiers.h"
#include "editor/IRectangle.h"
#include "editor/ITextStyle.h"
#include "framework/IEditorControl.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IGraphics;
class IPlugBase;

// Something the editor draws and sends mouse and key events to: a normalised value (0..1), a
// drawing area and a hit area, flags, and the binding to one plug-in parameter.
//
// Redraw flags: a value change sets both "dirty" and "redraw pending"; each draw pass ends with
// MarkClean, which carries "redraw pending" over into "dirty". A changed control is therefore
// drawn in two successive passes, one marked dirty only (for example when the window opens) in
// one.
//
// Threads: SetValueFromParam and SetAuxValueFromParam run on the audio thread (the plug-in lock
// held) while the UI thread draws; everything else runs on the UI thread. The value, the default
// and the two redraw flags are atomics, so the audio thread's writes are no data race: it stores
// the value first, then sets redraw pending and then dirty with release ordering; MarkClean
// updates both flags in one atomic step, so a change that arrives while a pass is drawing the
// control is drawn again by the next pass. Nothing on that path locks or draws.
class IControl : public IEditorControl
{
public:
    // A control over area bound to paramIdx (−1: none). plugin is borrowed and may be null (such
    // a control never sends values).
    IControl(IPlugBase* plugin, const IRectangle& area, int paramIdx = -1,
             const IBlend& blend = IBlend());
    ~IControl() override;
    IControl(const IControl&) = delete;
    IControl& operator=(const IControl&) = delete;

    // --- Events [UI thread] ---------------------------------------------------------------------
    // Right button: PromptForValue; otherwise nothing.
    virtual void OnMouseDown(int x, int y, const IMouseModifiers& mods);
    virtual void OnMouseUp(int x, int y, const IMouseModifiers& mods);
    // dx, dy: the movement since the last mouse event, in pixels. Default: nothing.
    virtual void OnMouseDrag(int x, int y, int dx, int dy, const IMouseModifiers& mods);
    // Restores the default value (when one is known) and sends it to the plug-in.
    virtual void OnMouseDoubleClick(int x, int y, const IMouseModifiers& mods);
    // delta: wheel notches, positive upward. Moves the value by 0.01 a notch (0.001 with shift or
    // control held) and sends it to the plug-in.
    virtual void OnMouseWheel(int x, int y, const IMouseModifiers& mods, int delta);
    // key: an IKeyCode. True when the control used the key. Default: false.
    virtual bool OnKeyDown(int x, int y, int key);
    virtual void OnMouseOver(int x, int y, const IMouseModifiers& mods);
    virtual void OnMouseOut();

    // [UI thread, during a draw pass] Draws the control onto the editor's surface; false when
    // something could not be drawn.
    virtual bool Draw(IGraphics& graphics) = 0;
    // [UI thread] One tick of the editor window's timer, at `seconds` of a steady clock, before
    // the tick collects the dirty controls. Default: nothing.
    virtual void OnTimerTick(double seconds) { (void)seconds; }

    // [any thread] A value from the plug-in. The first one also becomes the default and leaves
    // the control clean (stored as it comes); later different ones are stored, clamped to the
    // control's limits, and mark it for redraw.
    void SetValueFromParam(double normalized) override;
    // [UI thread] The text of a text entry without a parameter. Default: nothing.
    virtual void SetTextFromEntry(const char* text);
    virtual void SetHidden(bool hide);
    // A grayed control is drawn at a quarter weight and is left out of hit tests.
    virtual void SetGrayed(bool gray);
    // The hit area contains the point.
    virtual bool HitTest(int x, int y) const;
    // Clamps the value to its limits (one that is not a number becomes the upper limit, as the
    // parameter takes it) and marks the control dirty. With pushToParam, a bound
    // control then sends the value to the plug-in (SetParamFromEditor) and updates its linked
    // text controls.
    virtual void MarkDirty(bool pushToParam = true);
    // [UI thread, after the control's turn in a draw pass] dirty = redraw pending; redraw
    // pending = false.
    virtual void MarkClean();
    // [any thread]
    virtual bool IsDirty() const;
    // [any thread] A value for auxiliary binding k (ignored outside the bindings).
    void SetAuxValueFromParam(int k, double normalized) override;

    // [UI thread] A value the user chose: when it differs it is stored, sent to the plug-in and
    // marked for redraw.
    void SetValueFromUser(double normalized);
    // [UI thread] Opens the editor's prompt for the bound parameter (a popup for named values, a
    // text entry otherwise) over the control; nothing without a parameter or with the prompt
    // disabled.
    void PromptForValue();

    // The frame (1 .. frameCount) that shows value: trunc((frameCount − 1) × value + 0.5) + 1,
    // kept within the frames.
    static int FrameForValue(double value, int frameCount);

    // --- Binding --------------------------------------------------------------------------------
    int ParamIdx() const override { return paramIdx; }
    int AuxParamCount() const override { return static_cast<int>(aux.size()); }
    int AuxParamIdx(int k) const override;
    // [UI thread, before the editor is attached] Adds an auxiliary binding to paramIdx.
    void AddAuxParam(int auxParamIdx);
    // The value of auxiliary binding k, 0 outside the bindings.
    double AuxValue(int k) const;
    // Sets the value of auxiliary binding k without marking anything (ignored outside the
    // bindings).
    void SetAuxValue(int k, double normalized);

    // --- State ----------------------------------------------------------------------------------
    double Value() const { return value.load(std::memory_order_relaxed); }
    // [UI thread] Sets the value without marking or sending anything.
    void SetValue(double normalized) { value.store(normalized, std::memory_order_relaxed); }
    // The default value, below 0 until the plug-in pushed its first value.
    double DefaultValue() const { return defaultValue.load(std::memory_order_relaxed); }
    void SetLimits(double lower, double upper);
    bool IsRedrawPending() const;
    // [any thread] Asks for one more redraw after the next pass.
    void SetRedrawPending();
    bool IsHidden() const { return hidden; }
    bool IsGrayed() const { return grayed; }
    bool PromptDisabled() const { return promptDisabled; }
    void SetPromptDisabled(bool disabled) { promptDisabled = disabled; }
    bool DoubleClickAsClick() const { return doubleClickAsClick; }
    void SetDoubleClickAsClick(bool asClick) { doubleClickAsClick = asClick; }
    bool MouseOverWhenGrayed() const { return mouseOverWhenGrayed; }
    void SetMouseOverWhenGrayed(bool overGrayed) { mouseOverWhenGrayed = overGrayed; }

    const IRectangle& DrawArea() const { return drawArea; }
    const IRectangle& HitArea() const { return hitArea; }
    void SetHitArea(const IRectangle& area) { hitArea = area; }
    const IBlend& Blend() const { return blend; }
    ITextStyle& TextStyle() { return textStyle; }
    void SetTextStyle(const ITextStyle& style) { textStyle = style; }
    int TextEntryLimit() const { return textEntryLimit; }
    void SetTextEntryLimit(int chars) { textEntryLimit = chars; }
    IPlugBase* Plugin() const { return plugin; }
    // The editor that owns the control (set when it is added), or null.
    IGraphics* Editor() const { return editor; }
    void SetEditor(IGraphics* owner) { editor = owner; }

    // Tooltip text, borrowed for the control's life; null for none.
    const char* Tooltip() const { return tooltip; }
    void SetTooltip(const char* tip) { tooltip = tip; }

    // Linked text controls, borrowed (owned by the same editor): a value sent to the plug-in
    // also shows the parameter's display text and unit in one, and its name in the other.
    void SetLinkedValueText(IControl* control) { linkedValueText = control; }
    void SetLinkedNameText(IControl* control) { linkedNameText = control; }
    // The control's own text, as a linked text control shows it. A different text marks the
    // control dirty first; an equal one changes nothing.
    void SetText(const char* newText);
    const std::string& Text() const { return text; }

protected:
    // Redraw flag bits of `flags`.
    enum : std::uint8_t
    {
        kDirty = 1,
        kRedrawPending = 2,
    };

    int textEntryLimit = 7;
    ITextStyle textStyle;
    IPlugBase* plugin = nullptr;
    IRectangle drawArea;
    IRectangle hitArea;
    int paramIdx = -1;

private:
    struct AuxBinding
    {
        explicit AuxBinding(int idx) : paramIdx(idx) {}
        std::atomic<double> value{0.0};
        int paramIdx;
    };

    std::vector<std::unique_ptr<AuxBinding>> aux;
    std::atomic<double> value{0.0};
    std::atomic<double> defaultValue{-1.0};
    double lowerLimit = 0.0;
    double upperLimit = 1.0;
    std::atomic<std::uint8_t> flags{kDirty};
    bool hidden = false;
    bool grayed = false;
    bool promptDisabled = true;
    bool doubleClickAsClick = false;
    bool mouseOverWhenGrayed = false;
    IBlend blend;
    IControl* linkedValueText = nullptr;
    IControl* linkedNameText = nullptr;
    const char* tooltip = nullptr;
    IGraphics* editor = nullptr;
    std::string text;
};
