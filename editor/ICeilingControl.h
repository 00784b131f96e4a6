#pragma once
#include "editor/IBitmapStrip.h"
#include "editor/ICeilingLayout.h"
#include "editor/IControl.h"
#include "editor/IKnobControl.h"

#include <atomic>
#include <string>

// The output ceiling in the header band (ICeilingLayout): bound to the ceiling's mode, a list
// parameter whose entry 0 is off, with the ceiling's level as auxiliary parameter 0. At rest
// (off) it draws nothing: the background picture holds "CEILING OFF". When on it erases that text
// with a copy of the band's empty stretch and draws the mode's short name ("SP", "TP") and the
// level's display text with its unit ("-1.0 dB").
//
// A left click (press and release on the control, outside the level while on) opens a menu of the
// modes below the texts; the choice is sent within the press's edit of the mode, which the editor
// opened at the press and ends after the release. Neither the wheel nor a double click changes
// the mode. The level's drags, wheel and
// double click go to its companion ICeilingLevelControl, which lies over the level.
class ICeilingControl : public IControl
{
public:
    // background: the editor's background strip, whose empty band the erase copies.
    ICeilingControl(IPlugBase* plugin, int modeParamIdx, int levelParamIdx,
                    const IBitmapStrip& background);

    bool Draw(IGraphics& graphics) override;
    void OnMouseDown(int x, int y, const IMouseModifiers& mods) override;
    void OnMouseUp(int x, int y, const IMouseModifiers& mods) override;
    void OnMouseDoubleClick(int x, int y, const IMouseModifiers& mods) override;
    void OnMouseWheel(int x, int y, const IMouseModifiers& mods, int delta) override;
    // A press that lost the mouse (another button pressed meanwhile ended its edit) opens no menu
    // at a later release.
    void OnTimerTick(double seconds) override;
    // [any thread] A mode from the plug-in is stored as the entry the parameter takes from it (a
    // host's value between two entries shows the mode that runs).
    void SetValueFromParam(double normalized) override;
    // [any thread] As for the mode, the level's first value (the editor's attachment) is stored
    // as it comes, without a redraw; later ones as IControl's.
    void SetAuxValueFromParam(int k, double normalized) override;

    // Whether the mode shown is not off.
    bool On() const;
    // "SP" or "TP" (the first letters of the mode's words), empty while off.
    std::string ModeText() const;
    // The level's display text and unit ("-1.0 dB").
    std::string LevelText() const;
    // The whole text shown: "CEILING OFF", or the mode and the level ("TP -1.0 dB").
    std::string ShownText() const;
    // [UI thread] Where the level's text begins as last drawn (ICeilingLayout::kLevelLeft before
    // the first drawing): the level takes the mouse from there, the mode's name left of it.
    int LevelLeft() const { return levelLeft; }
    // The styles of the mode and of the level texts.
    ITextStyle& ModeStyle() { return modeStyle; }
    ITextStyle& LevelStyle() { return textStyle; }

private:
    IBitmapStrip background;
    ITextStyle modeStyle;
    std::atomic<bool> levelSeen{false};
    int levelLeft = ICeilingLayout::kLevelLeft;
    bool pressed = false;
};

// The ceiling's level over its text while the ceiling is on (no hit otherwise, nor left of the
// level's text): bound to the level, it draws nothing and edits like a knob, its full range over
// ICeilingLayout::kSweepPixels of vertical drag (ten times that with shift or control). The press's
// edit is the editor's; a wheel turn or a double click (back to the level's default) outside a
// press is an edit of its own. Each value sent is also shown by the ceiling control (borrowed,
// owned by the same editor).
class ICeilingLevelControl : public IKnobControl
{
public:
    ICeilingLevelControl(IPlugBase* plugin, int levelParamIdx, ICeilingControl& ceiling);

    bool Draw(IGraphics& graphics) override;
    bool HitTest(int x, int y) const override;
    void OnMouseDrag(int x, int y, int dx, int dy, const IMouseModifiers& mods) override;
    void OnMouseWheel(int x, int y, const IMouseModifiers& mods, int delta) override;
    void OnMouseDoubleClick(int x, int y, const IMouseModifiers& mods) override;

private:
    // Runs edit, inside an edit gesture of the level unless the mouse holds this control (whose
    // press opened one), then shows the value on the ceiling control.
    template <typename Edit> void EditLevel(Edit edit);

    ICeilingControl& ceiling;
};
