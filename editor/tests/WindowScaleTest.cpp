// The editor's Win32 window at a display scale: the size the host sets before or while the
// window is open, a picture drawn at that scale, mouse movements geared in the layout's pixels,
// and the scale of the monitor for hosts that set none.
#include "editor/tests/PictureChecks.h"
#include "editor/tests/PngFile.h"
#include "editor/tests/WindowTestHost.h"
#include "module/tests/ModuleFixture.h"

#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace Steinberg;

namespace
{
using Edit = vst3host::HostComponentHandler::Edit;

SIZE ClientSize(HWND window)
{
    RECT client{};
    GetClientRect(window, &client);
    return SIZE{client.right, client.bottom};
}

// The module's editor opened in a host window, at a factor the host sets first (unless 1).
struct ScaledEditor
{
    explicit ScaledEditor(double factor)
    {
        if (factor != 1.0)
        {
            EXPECT_EQ(session.SetScale(static_cast<float>(factor)), kResultOk);
        }
        editor = session.Attach(host);
        PumpMessages();
    }
    std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    TestHostWindow host{800, 240};
    EditorSession session{module};
    HWND editor = nullptr;
};

// The first paint of an editor opened at 1×.
std::vector<std::uint32_t> Painted()
{
    ScaledEditor opened(1.0);
    return CapturePixels(opened.editor, 369, 100);
}

// The value Attack gets from a press at its knob and an upward drag of `up` window pixels in
// single-pixel moves, at factor.
double DraggedAttack(double factor, int up)
{
    ScaledEditor opened(factor);
    const int x = static_cast<int>(46 * factor);
    const int y = static_cast<int>(60 * factor);
    SendMouse(opened.editor, WM_LBUTTONDOWN, MK_LBUTTON, x, y);
    for (int step = 1; step <= up; ++step)
        SendMouse(opened.editor, WM_MOUSEMOVE, MK_LBUTTON, x, y - step);
    SendMouse(opened.editor, WM_LBUTTONUP, 0, x, y - up);
    return opened.session.Plugin().GetParamNormalized(kAttackId);
}
} // namespace

TEST(EditorWindowScale, TwoBeforeAttachedOpensA738By200ChildDrawnAtThatScale)
{
    const std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    TestHostWindow host(800, 240);
    EditorSession session(module);
    ASSERT_EQ(session.SetScale(2.0f), kResultOk);
    ViewRect size{};
    ASSERT_EQ(session.View()->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 738);
    EXPECT_EQ(size.bottom, 200);
    const HWND editor = session.Attach(host);
    ASSERT_NE(editor, nullptr);
    PumpMessages();
    EXPECT_EQ(ClientSize(editor).cx, 738);
    EXPECT_EQ(ClientSize(editor).cy, 200);

    ExpectDrawnAtTwo(CapturePixels(editor, 738, 200), Painted());
}

TEST(EditorWindowScale, WhileAttachedTheWindowTakesTheSizeTheHostGives)
{
    ScaledEditor opened(1.0);
    EditorSession& session = opened.session;
    const HWND editor = opened.editor;
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(ClientSize(editor).cx, 369);
    ASSERT_EQ(session.SetScale(2.0f), kResultOk);
    const auto resizes = session.Frame().Resizes();
    ASSERT_EQ(resizes.size(), 1u);
    EXPECT_EQ(resizes[0].rect.right, 738);
    EXPECT_EQ(resizes[0].rect.bottom, 200);
    PumpMessages();
    EXPECT_EQ(opened.host.Editor(), editor); // the same window, resized
    EXPECT_EQ(ClientSize(editor).cx, 738);
    EXPECT_EQ(ClientSize(editor).cy, 200);
    // Drawn at the new scale: the knobs hold detail a doubled picture can't.
    const std::vector<std::uint32_t> two = CapturePixels(editor, 738, 200);
    for (const IRectangle& area : kKnobPictures)
        EXPECT_GT(VaryingBlockShare(two, 738, area), kKnobVaryingShare) << area.left;

    // Loud audio lights the meter at the new size; ZARVO_EDITOR_2X_PNG names a file for it.
    ASSERT_TRUE(PrepareLoudSine(session.Plugin()));
    ASSERT_TRUE(PlayLoudSine(session.Plugin(), 0.3));
    SendMessageA(editor, WM_TIMER, 2, 0);
    PumpMessages();
    const std::vector<std::uint32_t> lit = CapturePixels(editor, 738, 200);
    if (const char* path = std::getenv("ZARVO_EDITOR_2X_PNG"))
    {
        EXPECT_TRUE(WritePng(path, lit, 738, 200)) << path;
    }
    EXPECT_GT(AmberInGroove(lit, 738, 2), 6 * 200); // of the groove's 6 × 344 pixels
}

TEST(EditorWindowScale, ADragIsGearedInLayoutPixels)
{
    const double atOne = DraggedAttack(1.0, 43);
    EXPECT_DOUBLE_EQ(DraggedAttack(2.0, 86), atOne);
    EXPECT_NE(DraggedAttack(2.0, 43), atOne);
}

// A host that sets no scale but is DPI aware gets the editor at its monitor's scale. The test
// runs in a prefix whose display DPI ZARVO_TEST_DPI names (96 when unset).
TEST(EditorWindowDpi, AHostThatSetsNoScaleGetsTheMonitorsScale)
{
    using SetAwareness = BOOL(WINAPI*)(HANDLE);
    const auto setAwareness = reinterpret_cast<SetAwareness>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDpiAwarenessContext")));
    ASSERT_NE(setAwareness, nullptr);
    // DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2
    setAwareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
    const char* named = std::getenv("ZARVO_TEST_DPI");
    const int dpi = named != nullptr ? std::atoi(named) : 96;
    const double factor = dpi / 96.0;

    ScaledEditor opened(1.0);
    EditorSession& session = opened.session;
    const HWND editor = opened.editor;
    ASSERT_NE(editor, nullptr);
    const SIZE size = ClientSize(editor);
    EXPECT_EQ(size.cx, std::lround(369 * factor));
    EXPECT_EQ(size.cy, std::lround(100 * factor));
    ViewRect rect{};
    ASSERT_EQ(session.View()->getSize(&rect), kResultOk);
    EXPECT_EQ(rect.right, size.cx);
    if (factor != 1.0)
    {
        // The host was asked for that size, and a factor it sets afterwards wins.
        ASSERT_FALSE(session.Frame().Resizes().empty());
        EXPECT_EQ(session.Frame().Resizes().back().rect.right, size.cx);
        ASSERT_EQ(session.SetScale(1.0f), kResultOk);
        PumpMessages();
        EXPECT_EQ(ClientSize(editor).cx, 369);
        SendMessageA(editor, 0x02E3 /* WM_DPICHANGED_AFTERPARENT */, 0, 0);
        EXPECT_EQ(ClientSize(editor).cx, 369);
    }
}

// The grip in the bottom-right corner dragged with the window's own mouse messages: the host is
// asked for each size (and answers with onSize), the window takes it and shows the editor drawn
// at it; a host that refuses leaves window and editor as they are. With ZARVO_RESIZE_SHOTS
// naming a folder, the pictures after each drag are written there (resize-win-1.6x.png, -3x,
// -1x).
TEST(EditorWindowScale, DraggingTheGripResizesTheWindowThroughTheHost)
{
    const std::vector<std::uint32_t> one = Painted();
    const std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    TestHostWindow host(1200, 350);
    EditorSession session(module);
    const HWND editor = session.Attach(host);
    ASSERT_NE(editor, nullptr);
    PumpMessages();
    const auto drag = [&](int fromX, int fromY, int toX, int toY)
    {
        SendMouse(editor, WM_LBUTTONDOWN, MK_LBUTTON, fromX, fromY);
        for (int step = 1; step <= 4; ++step)
            SendMouse(editor, WM_MOUSEMOVE, MK_LBUTTON, fromX + (toX - fromX) * step / 4,
                      fromY + (toY - fromY) * step / 4);
        SendMouse(editor, WM_LBUTTONUP, 0, toX, toY);
        PumpMessages();
    };
    const struct
    {
        int width, height;
        const char* name;
    } sizes[] = {{590, 160, "1.6x"}, {1107, 300, "3x"}, {369, 100, "1x"}};
    int width = 369;
    int height = 100;
    for (const auto& size : sizes)
    {
        SCOPED_TRACE(size.name);
        drag(width - 6, height - 6, size.width - 6, size.height - 6);
        width = size.width;
        height = size.height;
        ASSERT_FALSE(session.Frame().Resizes().empty());
        EXPECT_EQ(session.Frame().Resizes().back().rect.right, width);
        EXPECT_EQ(session.Frame().Resizes().back().rect.bottom, height);
        EXPECT_EQ(ClientSize(editor).cx, width);
        EXPECT_EQ(ClientSize(editor).cy, height);
        const std::vector<std::uint32_t> shown = CapturePixels(editor, width, height);
        ExpectReducesToOne(shown, width, height, one);
        EXPECT_TRUE(WritePngInto("ZARVO_RESIZE_SHOTS",
                                 std::string("resize-win-") + size.name + ".png", shown, width,
                                 height));
    }

    session.Frame().SetResult(kResultFalse);
    const std::size_t asked = session.Frame().Resizes().size();
    drag(363, 94, 584, 154);
    EXPECT_GT(session.Frame().Resizes().size(), asked); // asked at every move, refused each time
    EXPECT_EQ(ClientSize(editor).cx, 369);
    EXPECT_EQ(ClientSize(editor).cy, 100);
    EXPECT_TRUE(session.Plugin().Handler().Edits().empty()); // the grip has no parameter
}
