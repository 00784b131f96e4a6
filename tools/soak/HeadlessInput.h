#pragma once
#include "editor/IGraphicsHeadless.h"
#include "vst3host/HostGestureChecker.h"

#include <cstdint>

// The mouse and keyboard of a window, delivered to the editor core as the windows deliver them:
// a press of a button that is up (a click first closes an open text entry), the release of a held
// one, moves that drag while the left or right button is held and hover otherwise, the press of a
// double click (the left button up before), wheel notches (which close an open text entry instead
// of turning a knob), keys at the pointer, and text typed into an open entry. Once every button
// is up no edit gesture may be open, and none once the window is gone: the checker is told so.
// The editor and the checker are borrowed. [the editor's thread]
class HeadlessInput
{
public:
    enum Button
    {
        kLeft,
        kRight,
        kMiddle,
    };
    // Modifier bits of every event.
    enum : std::uint8_t
    {
        kShift = 1,
        kControl = 2,
        kAlt = 4,
    };

    HeadlessInput(IGraphicsHeadless& editor, vst3host::HostGestureChecker& checker);

    // Each returns whether the event was delivered (a press of a held button, say, is not).
    bool Press(int x, int y, Button button, std::uint8_t modifiers);
    bool Release(Button button, std::uint8_t modifiers);
    bool Move(int dx, int dy, std::uint8_t modifiers);
    bool DoubleClick(std::uint8_t modifiers);
    bool Wheel(int notches, std::uint8_t modifiers);
    bool Key(int code);
    // Commits `text` into the open text entry; false without one.
    bool Type(const char* text);
    // Closes the open text entry without its text (the focus went elsewhere); false without one.
    bool Cancel();
    // The window is gone, with the buttons that were held on it.
    void WindowGone();

    int X() const { return x; }
    int Y() const { return y; }
    bool Held(Button button) const { return held[button]; }
    bool AnyHeld() const { return held[kLeft] || held[kRight] || held[kMiddle]; }

private:
    // False for a held button; else an open text entry closes and the button is held.
    bool BeginPress(Button button);
    IMouseModifiers Modifiers(std::uint8_t modifiers) const;

    IGraphicsHeadless& editor;
    vst3host::HostGestureChecker& checker;
    int x = 0;
    int y = 0;
    bool held[3] = {false, false, false};
};
