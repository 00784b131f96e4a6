/*
 * Turns scripted mouse and key events into calls on the editor, and keeps the pointer position and
 * the held buttons between them, so that a later release or drag starts from where the last event
 * left off. Press and DoubleClick both go through BeginPress, which marks the button before the
 * editor hears of it. Release unmarks it first, and once the last button is up it has the checker
 * look for an open gesture.
 */
#include "HeadlessInput.h"

HeadlessInput::HeadlessInput(IGraphicsHeadless& target, vst3host::HostGestureChecker& notices)
    : editor(target), checker(notices)
{
}

bool HeadlessInput::Press(int atX, int atY, Button button, std::uint8_t modifiers)
{
    if (!BeginPress(button))
        return false;
    x = atX;
    y = atY;
    editor.MouseDown(x, y, Modifiers(modifiers));
    return true;
}

bool HeadlessInput::Release(Button button, std::uint8_t modifiers)
{
    if (!held[button])
        return false;
    // Cleared before the call, so that the modifiers sent with MouseUp no longer show this button
    // as down.
    held[button] = false;
    editor.MouseUp(x, y, Modifiers(modifiers));
    if (!AnyHeld())
        checker.ExpectNoOpenGesture("once every mouse button was up");
    return true;
}

bool HeadlessInput::Move(int dx, int dy, std::uint8_t modifiers)
{
    x += dx;
    y += dy;
    if (held[kLeft] || held[kRight])
        editor.MouseDrag(x, y, Modifiers(modifiers));
    else
        editor.MouseOver(x, y, Modifiers(modifiers));
    return true;
}

bool HeadlessInput::DoubleClick(std::uint8_t modifiers)
{
    if (!BeginPress(kLeft))
        return false;
    // The left button stays held afterwards: the next left press is refused until a Release.
    editor.MouseDoubleClick(x, y, Modifiers(modifiers));
    return true;
}

bool HeadlessInput::Wheel(int notches, std::uint8_t modifiers)
{
    if (editor.TextEntryOpen())
        editor.CancelTextEntry();
    else
        editor.MouseWheel(x, y, Modifiers(modifiers), notches);
    return true;
}

bool HeadlessInput::Key(int code)
{
    editor.KeyDown(x, y, code);
    return true;
}

bool HeadlessInput::Type(const char* text)
{
    if (!editor.TextEntryOpen())
        return false;
    editor.CommitTextEntry(text);
    return true;
}

bool HeadlessInput::Cancel()
{
    if (!editor.TextEntryOpen())
        return false;
    editor.CancelTextEntry();
    return true;
}

void HeadlessInput::WindowGone()
{
    held[kLeft] = held[kRight] = held[kMiddle] = false;
    checker.ExpectNoOpenGesture("when the view was removed");
}

bool HeadlessInput::BeginPress(Button button)
{
    if (held[button])
        return false;
    if (editor.TextEntryOpen())
        editor.CancelTextEntry();
    held[button] = true;
    return true;
}

IMouseModifiers HeadlessInput::Modifiers(std::uint8_t modifiers) const
{
    IMouseModifiers mods;
    // The middle button has no flag here; it only counts in `held`.
    mods.left = held[kLeft];
    mods.right = held[kRight];
    mods.shift = (modifiers & kShift) != 0;
    mods.control = (modifiers & kControl) != 0;
    mods.alt = (modifiers & kAlt) != 0;
    return mods;
}
