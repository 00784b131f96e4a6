#pragma once
#include "FUnknown.h"

#include <cstddef>

namespace Steinberg
{
struct ViewRect
{
    int32 left;
    int32 top;
    int32 right;
    int32 bottom;

    int32 getWidth() const { return right - left; }
    int32 getHeight() const { return bottom - top; }
};

static_assert(sizeof(ViewRect) == 16 && alignof(ViewRect) == 4, "ViewRect layout");

// Platform types of IPlugView::attached: what the parent pointer is.
constexpr FIDString kPlatformTypeHWND = "HWND";                         // Windows HWND
constexpr FIDString kPlatformTypeNSView = "NSView";                     // macOS NSView*
constexpr FIDString kPlatformTypeHIView = "HIView";                     // legacy macOS Carbon
constexpr FIDString kPlatformTypeUIView = "UIView";                     // iOS UIView*
constexpr FIDString kPlatformTypeX11EmbedWindowID = "X11EmbedWindowID"; // X11 window ID

// Modifier bits of IPlugView::onKeyDown / onKeyUp.
enum KeyModifier
{
    kShiftKey = 1 << 0,
    kAlternateKey = 1 << 1,
    kCommandKey = 1 << 2,
    kControlKey = 1 << 3
};

// Virtual key codes of IPlugView::onKeyDown / onKeyUp. Codes from 128 up are ASCII digits and
// letters (code - 128 + 0x30).
enum VirtualKeyCodes
{
    KEY_BACK = 1,
    KEY_TAB,
    KEY_CLEAR,
    KEY_RETURN,
    KEY_PAUSE,
    KEY_ESCAPE,
    KEY_SPACE,
    KEY_NEXT,
    KEY_END,
    KEY_HOME,
    KEY_LEFT,
    KEY_UP,
    KEY_RIGHT,
    KEY_DOWN,
    KEY_PAGEUP,
    KEY_PAGEDOWN,
    KEY_SELECT,
    KEY_PRINT,
    KEY_ENTER,
    KEY_SNAPSHOT,
    KEY_INSERT,
    KEY_DELETE,
    KEY_HELP,
    KEY_NUMPAD0,
    KEY_NUMPAD1,
    KEY_NUMPAD2,
    KEY_NUMPAD3,
    KEY_NUMPAD4,
    KEY_NUMPAD5,
    KEY_NUMPAD6,
    KEY_NUMPAD7,
    KEY_NUMPAD8,
    KEY_NUMPAD9,
    KEY_MULTIPLY,
    KEY_ADD,
    KEY_SEPARATOR,
    KEY_SUBTRACT,
    KEY_DECIMAL,
    KEY_DIVIDE,
    KEY_F1,
    KEY_F2,
    KEY_F3,
    KEY_F4,
    KEY_F5,
    KEY_F6,
    KEY_F7,
    KEY_F8,
    KEY_F9,
    KEY_F10,
    KEY_F11,
    KEY_F12,
    KEY_NUMLOCK,
    KEY_SCROLL,
    KEY_SHIFT,
    KEY_CONTROL,
    KEY_ALT,
    KEY_EQUALS,
    KEY_CONTEXTMENU,
    KEY_MEDIA_PLAY,
    KEY_MEDIA_STOP,
    KEY_MEDIA_PREV,
    KEY_MEDIA_NEXT,
    KEY_VOLUME_UP,
    KEY_VOLUME_DOWN,
    KEY_F13,
    KEY_F14,
    KEY_F15,
    KEY_F16,
    KEY_F17,
    KEY_F18,
    KEY_F19,

    VKEY_FIRST_CODE = KEY_BACK,
    VKEY_LAST_CODE = KEY_F19,
    VKEY_FIRST_ASCII = 128
};

static_assert(KEY_NUMPAD0 == 24 && KEY_F1 == 40 && KEY_F13 == 65 && KEY_F19 == 71,
              "published key codes");

class IPlugView;

// The host's side of an editor view, handed to it by setFrame. [UI thread]
class IPlugFrame : public FUnknown
{
public:
    // The view asks for a new size; the host answers by calling the view's onSize.
    virtual tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* newSize) = 0;

    static constexpr Uid iid = makeUid(0x367FAF01, 0xAFA94693, 0x8D4DA2A0, 0xED0882A3);
};

// A plug-in editor embedded in a host window. [UI thread]
class IPlugView : public FUnknown
{
public:
    virtual tresult PLUGIN_API isPlatformTypeSupported(FIDString type) = 0;
    // `parent` is what `type` says (kPlatformTypeHWND: an HWND).
    virtual tresult PLUGIN_API attached(void* parent, FIDString type) = 0;
    virtual tresult PLUGIN_API removed() = 0;
    virtual tresult PLUGIN_API onWheel(float distance) = 0;
    // kResultTrue only when the key was handled; `keyCode` is a VirtualKeyCodes value,
    // `modifiers` a KeyModifier set.
    virtual tresult PLUGIN_API onKeyDown(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API onKeyUp(char16 key, int16 keyCode, int16 modifiers) = 0;
    virtual tresult PLUGIN_API getSize(ViewRect* size) = 0;
    virtual tresult PLUGIN_API onSize(ViewRect* newSize) = 0;
    virtual tresult PLUGIN_API onFocus(TBool state) = 0;
    // The frame is the host's; a view keeps it without a reference until setFrame(nullptr).
    virtual tresult PLUGIN_API setFrame(IPlugFrame* frame) = 0;
    virtual tresult PLUGIN_API canResize() = 0;
    virtual tresult PLUGIN_API checkSizeConstraint(ViewRect* rect) = 0;

    static constexpr Uid iid = makeUid(0x5BC32507, 0xD06049EA, 0xA6151B52, 0x2B755B29);
};

// The display scale of the host's window (1 is 100 %), for views that draw at it; asked of the
// view with queryInterface. [UI thread]
using ScaleFactor = float;
class IPlugViewContentScaleSupport : public FUnknown
{
public:
    virtual tresult PLUGIN_API setContentScaleFactor(ScaleFactor factor) = 0;

    static constexpr Uid iid = makeUid(0x65ED9690, 0x8AC44525, 0x8AADEF7A, 0x72EA703F);
};
} // namespace Steinberg
