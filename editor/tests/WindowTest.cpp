// The editor in a real Win32 window, driven by a host through the built module: attached opens
// it in the host's window, messages sent to it reach the host as edits and menu requests, the
// typed-value box commits at the timer's tick, and opening and closing leak nothing.
#include "editor/lice/LICE.h"
#include "editor/tests/PictureChecks.h"
#include "editor/tests/PngFile.h"
#include "editor/tests/WindowTestHost.h"
#include "module/tests/ModuleFixture.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace Steinberg;
using Edit = vst3host::HostComponentHandler::Edit;

namespace
{
constexpr int kWidth = 369;
constexpr int kHeight = 100;
constexpr UINT kTick = WM_TIMER;
constexpr WPARAM kTimerId = 2;

// Knob columns (the knob picture at the top of each, 43 × 43) and the value texts below them.
struct Knob
{
    int left;
    int frame; // at the defaults
    bool text;
};
const Knob kKnobs[] = {
    {25, 14, true}, {94, 14, true}, {163, 43, true}, {232, 31, false}, {301, 1, true}};
constexpr int kKnobTop = 26;
constexpr int kKnobSize = 43;
constexpr int kTextTop = 70;
constexpr int kTextBottom = 90;

const double kDefaultTime = std::sqrt(0.1); // Attack and Release at 10 ms

HINSTANCE ModuleOf(HWND editor)
{
    return reinterpret_cast<HINSTANCE>(GetClassLongPtrA(editor, GCLP_HMODULE));
}

std::string WindowText(HWND window)
{
    char text[64] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

// The open text-entry box of the editor, or null.
HWND TextEntry(HWND editor)
{
    return FindWindowExA(editor, nullptr, "EDIT", nullptr);
}

void Click(HWND editor, int x, int y)
{
    SendMouse(editor, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    SendMouse(editor, WM_LBUTTONUP, 0, x, y);
}

void Type(HWND box, const char* text)
{
    for (const char* c = text; *c != '\0'; ++c)
        SendMessageA(box, WM_CHAR, static_cast<WPARAM>(static_cast<unsigned char>(*c)), 1);
}

std::uint32_t Rgb(LICE_pixel p)
{
    return p & 0xFFFFFFu;
}

struct Fixture
{
    std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    TestHostWindow host;
    EditorSession session{module};

    // The editor opened in the host window and painted once, or null.
    HWND Open()
    {
        const HWND editor = session.Ready() ? session.Attach(host) : nullptr;
        PumpMessages();
        return editor;
    }
};
} // namespace

TEST(EditorWindow, OpensInTheHostWindowAndPaintsTheEditor)
{
    Fixture f;
    const HWND editor = f.Open();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(GetParent(editor), f.host.Handle());
    EXPECT_EQ(GetWindowLongPtrA(editor, GWL_STYLE) & (WS_CHILD | WS_VISIBLE),
              WS_CHILD | WS_VISIBLE);
    RECT client{};
    GetClientRect(editor, &client);
    EXPECT_EQ(client.right, kWidth);
    EXPECT_EQ(client.bottom, kHeight);
    ViewRect size{};
    EXPECT_EQ(f.session.View()->getSize(&size), kResultOk);
    EXPECT_EQ(size.right - size.left, kWidth);
    EXPECT_EQ(size.bottom - size.top, kHeight);

    const std::vector<std::uint32_t> shown = CapturePixels(editor, kWidth, kHeight);
    if (const char* path = std::getenv("ZARVO_EDITOR_PNG"))
    {
        EXPECT_TRUE(WritePng(path, shown, kWidth, kHeight)) << path;
    }

    // What the window must show: the background picture with each knob's frame blended on top.
    const std::unique_ptr<LICE_MemBitmap> background =
        LICE_LoadPNGFromResource(ModuleOf(editor), 101);
    const std::unique_ptr<LICE_MemBitmap> strip = LICE_LoadPNGFromResource(ModuleOf(editor), 102);
    ASSERT_TRUE(background && strip);
    ASSERT_EQ(background->Width(), kWidth);
    ASSERT_EQ(background->Height(), kHeight);
    LICE_MemBitmap expected(kWidth, kHeight);
    LICE_Blit(&expected, background.get(), 0, 0, LICE_Rect{0, 0, kWidth, kHeight}, 1.0f,
              LICE_BLIT_MODE_COPY);
    for (const Knob& k : kKnobs)
    {
        const int top = (k.frame - 1) * kKnobSize;
        LICE_Blit(&expected, strip.get(), k.left, kKnobTop,
                  LICE_Rect{0, top, kKnobSize, top + kKnobSize}, 1.0f, LICE_BLIT_USE_ALPHA);
    }
    const auto at = [](const std::vector<std::uint32_t>& p, int x, int y)
    { return p[static_cast<std::size_t>(y * kWidth + x)]; };
    const auto want = [&](int x, int y) { return Rgb(expected.Bits()[y * kWidth + x]); };
    const auto plain = [&](int x, int y) { return Rgb(background->Bits()[y * kWidth + x]); };

    // Above the texts every pixel is the background or a knob at its frame.
    int wrong = 0;
    for (int y = 0; y < kTextTop; ++y)
        for (int x = 0; x < kWidth; ++x)
            wrong += at(shown, x, y) != want(x, y) ? 1 : 0;
    EXPECT_EQ(wrong, 0) << "pixels above the value texts that differ from the picture";

    // Four value texts, dark on the background; none under the Softness knob.
    for (const Knob& k : kKnobs)
    {
        SCOPED_TRACE(k.left);
        int changed = 0;
        int dark = 0;
        for (int y = kTextTop; y < kTextBottom; ++y)
            for (int x = k.left; x < k.left + kKnobSize; ++x)
            {
                const std::uint32_t p = at(shown, x, y);
                changed += p != plain(x, y) ? 1 : 0;
                dark += ((p >> 16) & 0xFF) < 96 && ((p >> 8) & 0xFF) < 96 && (p & 0xFF) < 96;
            }
        if (k.text)
        {
            EXPECT_GT(changed, 20);
            EXPECT_GT(dark, 10);
        }
        else
        {
            EXPECT_EQ(changed, 0);
        }
    }
}

TEST(EditorWindow, MouseEditsReachTheHost)
{
    Fixture f;
    const HWND editor = f.Open();
    ASSERT_NE(editor, nullptr);
    vst3host::HostComponentHandler& handler = f.session.Plugin().Handler();
    handler.Clear();

    // Attack: press on the knob (its value goes out at once), 43 pixels up over the control's
    // 64-pixel height at gearing 4, a move to the same place (nothing), release.
    SendMouse(editor, WM_LBUTTONDOWN, MK_LBUTTON, 46, 47);
    EXPECT_EQ(GetCapture(), editor);
    SendMouse(editor, WM_MOUSEMOVE, MK_LBUTTON, 46, 4);
    SendMouse(editor, WM_MOUSEMOVE, MK_LBUTTON, 46, 4);
    SendMouse(editor, WM_LBUTTONUP, 0, 46, 4);
    EXPECT_EQ(GetCapture(), nullptr);
    const double dragged = kDefaultTime + 43.0 / 64.0 / 4.0;
    std::vector<Edit> edits = handler.Edits();
    ASSERT_EQ(edits.size(), 4u);
    EXPECT_EQ(edits[0].kind, Edit::kBegin);
    EXPECT_EQ(edits[1].kind, Edit::kPerform);
    EXPECT_DOUBLE_EQ(edits[1].value, kDefaultTime);
    EXPECT_EQ(edits[2].kind, Edit::kPerform);
    EXPECT_DOUBLE_EQ(edits[2].value, dragged);
    EXPECT_EQ(edits[3].kind, Edit::kEnd);
    for (const Edit& e : edits)
        EXPECT_EQ(e.id, kAttackId);
    EXPECT_DOUBLE_EQ(f.session.Plugin().GetParamNormalized(kAttackId), dragged);

    // The middle button presses a knob too; its release ends that edit and the capture.
    handler.Clear();
    SendMouse(editor, WM_MBUTTONDOWN, MK_MBUTTON, 46, 47);
    SendMouse(editor, WM_MBUTTONUP, 0, 46, 47);
    EXPECT_EQ(GetCapture(), nullptr);
    edits = handler.Edits();
    ASSERT_GE(edits.size(), 2u);
    EXPECT_EQ(edits.front().kind, Edit::kBegin);
    EXPECT_EQ(edits.back().kind, Edit::kEnd);

    // A double click restores the default.
    handler.Clear();
    SendMouse(editor, WM_LBUTTONDBLCLK, MK_LBUTTON, 46, 47);
    SendMouse(editor, WM_LBUTTONUP, 0, 46, 47);
    edits = handler.Edits();
    ASSERT_FALSE(edits.empty());
    EXPECT_EQ(edits[0].kind, Edit::kPerform);
    EXPECT_DOUBLE_EQ(edits[0].value, kDefaultTime);
    EXPECT_DOUBLE_EQ(f.session.Plugin().GetParamNormalized(kAttackId), kDefaultTime);

    // A right click over Threshold asks the host for its menu and begins no edit.
    handler.Clear();
    SendMouse(editor, WM_RBUTTONDOWN, MK_RBUTTON, 184, 47);
    SendMouse(editor, WM_RBUTTONUP, 0, 184, 47);
    const auto requests = handler.MenuRequests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].view, f.session.View());
    EXPECT_TRUE(requests[0].hasParam);
    EXPECT_EQ(requests[0].id, kThresholdId);
    EXPECT_EQ(handler.Popups().size(), 1u);
    for (const Edit& e : handler.Edits())
        EXPECT_NE(e.kind, Edit::kBegin);

    // One wheel notch up over Release adds 0.01, without edit notices.
    handler.Clear();
    SendWheel(editor, 1, 115, 47);
    edits = handler.Edits();
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0].kind, Edit::kPerform);
    EXPECT_EQ(edits[0].id, kReleaseId);
    EXPECT_DOUBLE_EQ(edits[0].value, kDefaultTime + 0.01);

    // Keys the editor does not use go to the host's window.
    SendMessageA(editor, WM_KEYDOWN, VK_F1, 1);
    SendMessageA(editor, WM_KEYDOWN, 'A', 1);
    EXPECT_EQ(f.host.Keys(), (std::vector<WPARAM>{VK_F1, 'A'}));
}

TEST(EditorWindow, TypedValueCommitsAtTheNextTick)
{
    Fixture f;
    const HWND editor = f.Open();
    ASSERT_NE(editor, nullptr);
    vst3host::Vst3Plugin& plugin = f.session.Plugin();
    const double threshold = plugin.GetParamNormalized(kThresholdId);

    // A click on Threshold's value text opens the box over it, holding the value.
    Click(editor, 184, 80);
    HWND box = TextEntry(editor);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(GetDlgCtrlID(box), 99);
    EXPECT_EQ(WindowText(box), "0.0");
    RECT r{};
    GetWindowRect(box, &r);
    MapWindowPoints(nullptr, editor, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_EQ(r.left, 163);
    EXPECT_EQ(r.top, 70);

    // A letter is refused; "-6" replaces the selected text; Enter commits at the next tick.
    Type(box, "a");
    EXPECT_EQ(WindowText(box), "0.0");
    Type(box, "-6");
    EXPECT_EQ(WindowText(box), "-6");
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
    EXPECT_EQ(TextEntry(editor), box);
    EXPECT_DOUBLE_EQ(plugin.GetParamNormalized(kThresholdId), threshold);
    SendMessageA(editor, kTick, kTimerId, 0);
    EXPECT_EQ(TextEntry(editor), nullptr);
    EXPECT_FALSE(IsWindow(box));
    const double committed = std::sqrt(34.0 / 40.0); // −6 dB in −40 .. 0 with curve 2
    EXPECT_DOUBLE_EQ(plugin.GetParamNormalized(kThresholdId), committed);
    EXPECT_EQ(plugin.ParamText(kThresholdId, committed), "-6.0");

    // A wheel turn cancels at the next tick; a click elsewhere at once.
    Click(editor, 184, 80);
    box = TextEntry(editor);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(WindowText(box), "-6.0");
    Type(box, "-3");
    SendWheel(editor, 1, 184, 80);
    EXPECT_EQ(TextEntry(editor), box);
    SendMessageA(editor, kTick, kTimerId, 0);
    EXPECT_EQ(TextEntry(editor), nullptr);

    Click(editor, 184, 80);
    box = TextEntry(editor);
    ASSERT_NE(box, nullptr);
    Type(box, "-3");
    Click(editor, 80, 50); // the background between Attack and Release
    EXPECT_EQ(TextEntry(editor), nullptr);

    // Moving the focus away cancels at the next tick; the box takes 7 characters at most.
    Click(editor, 184, 80);
    box = TextEntry(editor);
    ASSERT_NE(box, nullptr);
    Type(box, "-1234.5678");
    EXPECT_EQ(WindowText(box), "-1234.5");
    SetFocus(f.host.Handle());
    SendMessageA(editor, kTick, kTimerId, 0);
    EXPECT_EQ(TextEntry(editor), nullptr);
    EXPECT_DOUBLE_EQ(plugin.GetParamNormalized(kThresholdId), committed);
}

TEST(EditorWindow, ClassIsRegisteredWhileAWindowExists)
{
    const std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    TestHostWindow firstHost;
    TestHostWindow secondHost;
    EditorSession first(module);
    EditorSession second(module);
    ASSERT_TRUE(first.Ready() && second.Ready());

    const HWND editor = first.Attach(firstHost);
    ASSERT_NE(editor, nullptr);
    const HINSTANCE instance = ModuleOf(editor);
    EXPECT_TRUE(ClassRegistered(instance, "IPlugWndClass"));
    ASSERT_NE(second.Attach(secondHost), nullptr);

    // Removed destroys the window; the other instance's window keeps the class.
    first.Remove();
    EXPECT_FALSE(IsWindow(editor));
    EXPECT_EQ(firstHost.Editor(), nullptr);
    EXPECT_TRUE(ClassRegistered(instance, "IPlugWndClass"));
    second.Remove();
    EXPECT_FALSE(ClassRegistered(instance, "IPlugWndClass"));

    // A second open registers it again.
    ASSERT_NE(first.Attach(firstHost), nullptr);
    EXPECT_TRUE(ClassRegistered(instance, "IPlugWndClass"));
    first.Remove();
    EXPECT_FALSE(ClassRegistered(instance, "IPlugWndClass"));
}

TEST(EditorWindow, HostWindowDestroyedBeforeRemoved)
{
    const std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    EditorSession session(module);
    ASSERT_TRUE(session.Ready());
    HINSTANCE instance = nullptr;
    {
        TestHostWindow host;
        const HWND editor = session.Attach(host);
        ASSERT_NE(editor, nullptr);
        instance = ModuleOf(editor);
        Click(editor, 184, 80); // with the box open
        PostMessageA(editor, kTick, kTimerId, 0);
        host.Destroy(); // takes the editor window with it
        EXPECT_FALSE(IsWindow(editor));
    }
    PumpMessages();
    EXPECT_TRUE(ClassRegistered(instance, "IPlugWndClass"));
    session.Remove();
    EXPECT_FALSE(ClassRegistered(instance, "IPlugWndClass"));

    // The editor opens and closes again as before.
    TestHostWindow host;
    ASSERT_NE(session.Attach(host), nullptr);
    session.Remove();
    EXPECT_EQ(host.Editor(), nullptr);
    EXPECT_FALSE(ClassRegistered(instance, "IPlugWndClass"));
}

TEST(EditorWindow, OpeningAndClosingAHundredTimesLeaksNothing)
{
    const std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    TestHostWindow host;
    HINSTANCE instance = nullptr;
    // One view per round, as hosts make them; the box is left open in every other round.
    const auto round = [&](int i)
    {
        EditorSession session(module);
        ASSERT_TRUE(session.Ready());
        const HWND editor = session.Attach(host);
        ASSERT_NE(editor, nullptr);
        instance = ModuleOf(editor);
        PumpMessages();
        if (i % 2 == 1)
        {
            Click(editor, 184, 80);
            EXPECT_NE(TextEntry(editor), nullptr);
        }
        session.Remove();
    };
    round(1);
    PumpMessages();
    const int windows = ThreadWindowCount();
    const int gdiObjects = GdiObjectCount();
    for (int i = 0; i < 100; ++i)
        round(i);
    PumpMessages();
    EXPECT_EQ(ThreadWindowCount(), windows);
    EXPECT_EQ(GdiObjectCount(), gdiObjects);
    EXPECT_EQ(host.Editor(), nullptr);
    EXPECT_FALSE(ClassRegistered(instance, "IPlugWndClass"));
}

// Loud audio through the plug-in lights the reduction meter at the window's next timer tick;
// ZARVO_EDITOR_METER_PNG names a file for the picture.
TEST(EditorWindow, LoudAudioLightsTheMeterAtTheNextTick)
{
    Fixture f;
    const HWND editor = f.Open();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(PrepareLoudSine(f.session.Plugin()));
    for (int tick = 0; tick < 2; ++tick)
        SendMessageA(editor, kTick, kTimerId, 0);
    PumpMessages();
    const std::vector<std::uint32_t> atRest = CapturePixels(editor, kWidth, kHeight);
    ASSERT_TRUE(PlayLoudSine(f.session.Plugin(), 0.3));
    SendMessageA(editor, kTick, kTimerId, 0);
    PumpMessages();
    const std::vector<std::uint32_t> lit = CapturePixels(editor, kWidth, kHeight);
    if (const char* path = std::getenv("ZARVO_EDITOR_METER_PNG"))
    {
        EXPECT_TRUE(WritePng(path, lit, kWidth, kHeight)) << path;
    }
    ExpectMeterLitAtTwelveDb(lit, atRest);
}

// A host that makes the editor's window larger than the editor gets the panel's dark edge
// colour beyond it.
TEST(EditorWindow, AWindowTheHostMadeLargerIsFilledBeyondTheEditor)
{
    Fixture f;
    const HWND editor = f.Open();
    ASSERT_NE(editor, nullptr);
    SetWindowPos(editor, nullptr, 0, 0, 392, 120, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    InvalidateRect(editor, nullptr, FALSE);
    PumpMessages();
    const std::vector<std::uint32_t> shown = CapturePixels(editor, 392, 120);
    int beyond = 0;
    for (int y = 0; y < 120; ++y)
    {
        for (int x = 0; x < 392; ++x)
        {
            if ((x >= kWidth || y >= kHeight) &&
                shown[static_cast<std::size_t>(y) * 392 + x] == 0x323336u)
                ++beyond;
        }
    }
    EXPECT_EQ(beyond, 392 * 120 - kWidth * kHeight);
}
