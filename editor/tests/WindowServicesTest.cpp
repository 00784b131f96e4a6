// The Win32 editor's parts that need no host: the native popup menu's numbering and ids, the
// file dialog's filter within its fixed sizes, pictures by file name, Resize, a popup run
// modally, and messages that arrive while a menu or a commit runs or after the host's frame went.
#include "editor/IControl.h"
#include "editor/IGraphicsWin.h"
#include "editor/lice/LICE_IBitmap.h"
#include "editor/tests/WindowTestHost.h"
#include "plugin/ZarvoLimiter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string MenuText(HMENU menu, int position)
{
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

UINT MenuState(HMENU menu, int position)
{
    return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

// The module handle of the built plug-in, whose resources hold the pictures.
HMODULE PictureModule(const std::shared_ptr<vst3host::Vst3Module>& module)
{
    HMODULE handle = nullptr;
    GetModuleHandleExA(0, module->LibraryPath().c_str(), &handle);
    return handle;
}

// The limiter's plug-in with a Win32 editor of its size whose pictures come from the built
// module; the editor goes before the plug-in.
struct BareEditor
{
    std::shared_ptr<vst3host::Vst3Module> module = LoadEditorModule();
    ZarvoLimiter* plug = new ZarvoLimiter;
    std::unique_ptr<IGraphicsWin> owned = std::make_unique<IGraphicsWin>(*plug, 369, 100, 25);
    IGraphicsWin& editor = *owned;

    BareEditor() { editor.SetModuleInstance(module ? PictureModule(module) : nullptr); }
    ~BareEditor()
    {
        owned.reset();
        plug->release();
    }
};
} // namespace

TEST(EditorMenu, IdsRunAcrossTheTreeAndTheChoiceFindsItsMenu)
{
    // Three items, the second opening a submenu of two: ids 0 and 2 for the top menu's own
    // items (1 belongs to the submenu entry), 3 and 4 in the submenu.
    IPopupMenu menu(IPopupMenu::kNumberTwo);
    menu.AddItem("first", IPopupMenuItem::kChecked);
    auto sub = std::make_unique<IPopupMenu>();
    sub->AddItem("inner one", IPopupMenuItem::kGrayed);
    sub->AddItem("inner two");
    menu.AddItem("more", 0, std::move(sub));
    menu.AddItem("third");

    int nextId = 0;
    const HMENU native = IGraphicsWin::BuildNativeMenu(menu, nextId);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(nextId, 5);
    ASSERT_EQ(GetMenuItemCount(native), 3);
    EXPECT_EQ(MenuText(native, 0), "01: first");
    EXPECT_EQ(MenuText(native, 2), "03: third");
    EXPECT_EQ(GetMenuItemID(native, 0), 0u);
    EXPECT_EQ(GetMenuItemID(native, 2), 2u);
    EXPECT_NE(MenuState(native, 0) & MF_CHECKED, 0u);
    const HMENU inner = GetSubMenu(native, 1);
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(MenuText(inner, 0), "inner one"); // its own numbering: none
    EXPECT_EQ(GetMenuItemID(inner, 0), 3u);
    EXPECT_EQ(GetMenuItemID(inner, 1), 4u);
    EXPECT_NE(MenuState(inner, 0) & MF_GRAYED, 0u);
    DestroyMenu(native);

    const struct
    {
        int id;
        bool inSubmenu;
        int index;
    } choices[] = {{4, true, 1}, {3, true, 0}, {2, false, 2}, {0, false, 0}};
    for (const auto& c : choices)
    {
        SCOPED_TRACE(c.id);
        IPopupMenu* found = IGraphicsWin::FindChosenMenu(menu, c.id);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(found == menu.Item(1)->submenu.get(), c.inSubmenu);
        EXPECT_EQ(found->ChosenItemIdx(), c.index);
    }
    EXPECT_EQ(IGraphicsWin::FindChosenMenu(menu, 5), nullptr);
    EXPECT_EQ(IGraphicsWin::FindChosenMenu(menu, -1), nullptr);
}

TEST(EditorFileDialog, FilterKeepsWholeMasksWithinItsSize)
{
    char filter[IGraphicsWin::kFilterBytes];
    char extension[IGraphicsWin::kExtensionBytes];

    EXPECT_EQ(IGraphicsWin::FileFilter("wav aif", filter, extension), 2);
    const char wanted[] = "*.wav;*.aif\0*.wav;*.aif\0";
    EXPECT_EQ(std::string(filter, sizeof wanted), std::string(wanted, sizeof wanted));
    EXPECT_STREQ(extension, "wav");

    EXPECT_EQ(IGraphicsWin::FileFilter(nullptr, filter, extension), 0);
    EXPECT_EQ(filter[0], '\0');

    // 60 extensions of 3 letters make 359 bytes of masks: only whole masks that fit twice, with
    // their terminators and the closing zero, in 256 bytes are kept (21 masks: 2 × 126 + 1).
    std::string many;
    for (int i = 0; i < 60; ++i)
        many += "abc ";
    EXPECT_EQ(IGraphicsWin::FileFilter(many.c_str(), filter, extension), 21);
    const std::string first(filter);
    EXPECT_EQ(first.size(), 21u * 6 - 1);
    EXPECT_EQ(std::string(filter + first.size() + 1), first);
    EXPECT_EQ(filter[2 * first.size() + 2], '\0');

    // A first extension of 16 characters or more gives no default extension.
    EXPECT_EQ(IGraphicsWin::FileFilter("abcdefghijklmnop txt", filter, extension), 2);
    EXPECT_STREQ(extension, "");
    EXPECT_EQ(IGraphicsWin::FileFilter("abcdefghijklmno txt", filter, extension), 2);
    EXPECT_STREQ(extension, "abcdefghijklmno");

    // One mask too long for the filter gives none at all.
    EXPECT_EQ(IGraphicsWin::FileFilter(std::string(200, 'x').c_str(), filter, extension), 0);
    EXPECT_EQ(filter[0], '\0');
}

TEST(EditorWindowServices, PicturesResizeAndModalPopup)
{
    BareEditor f;
    ASSERT_TRUE(f.module);
    IGraphicsWin& editor = f.editor;
    const std::unique_ptr<LICE_IBitmap> knobs =
        editor.LoadPlatformBitmap(102, "resources/img/KNB02uni43.png");
    ASSERT_TRUE(knobs);
    EXPECT_EQ(knobs->Width(), 43);
    EXPECT_EQ(knobs->Height(), 1849);
    EXPECT_TRUE(editor.LoadPlatformBitmap(101, "BACKGROUND.PNG"));
    EXPECT_FALSE(editor.LoadPlatformBitmap(102, "resources/img/KNB02uni43.bmp"));
    EXPECT_FALSE(editor.LoadPlatformBitmap(999, "missing.png"));

    // Resize grows the editor window only (the binding's API kind is 1), not the host's.
    editor.AddBackground(101, "resources/img/Background.png");
    editor.PrepareDrawing();
    TestHostWindow host(400, 140);
    const HWND window = static_cast<HWND>(editor.OpenWindow(host.Handle()));
    ASSERT_NE(window, nullptr);
    editor.Resize(369, 100);
    EXPECT_EQ(editor.ControlCount(), 1);
    editor.Resize(380, 120);
    EXPECT_EQ(editor.ControlCount(), 0);
    RECT r{};
    GetClientRect(window, &r);
    EXPECT_EQ(r.right, 380);
    EXPECT_EQ(r.bottom, 120);
    GetClientRect(host.Handle(), &r);
    EXPECT_EQ(r.right, 400);
    PumpMessages(); // a paint with no controls is still completed

    // The popup runs modally; keys waiting in the queue choose its second item.
    IPopupMenu menu;
    menu.AddItem("one");
    menu.AddItem("two");
    for (const WPARAM key : {VK_DOWN, VK_DOWN, VK_RETURN})
        PostMessageA(window, WM_KEYDOWN, key, 1);
    EXPECT_EQ(editor.PopupMenu(menu, IRectangle(10, 10, 50, 30)), &menu);
    EXPECT_EQ(menu.ChosenItemIdx(), 1);
    PostMessageA(window, WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(editor.PopupMenu(menu, IRectangle(10, 10, 50, 30)), nullptr);
    editor.CloseWindow();
    EXPECT_FALSE(IsWindow(window));
}

namespace
{
// A control without a parameter whose text commit does what a host may do inside an edit:
// run the thread's messages, here the next timer tick of the editor window.
class PumpingEntryControl : public IControl
{
public:
    explicit PumpingEntryControl(IGraphicsWin& owner)
        : IControl(nullptr, IRectangle(10, 10, 60, 30)), editor(owner)
    {
    }
    bool Draw(IGraphics&) override { return true; }
    void SetTextFromEntry(const char* typed) override
    {
        texts.emplace_back(typed);
        if (texts.size() == 1)
            SendMessageA(static_cast<HWND>(editor.WindowHandle()), WM_TIMER, IGraphicsWin::kTimerId,
                         0);
    }

    IGraphicsWin& editor;
    std::vector<std::string> texts;
};

BOOL CALLBACK CountWindow(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

// Top-level windows of this thread (a tooltip window is one, owned by the host's window).
int TopLevelWindowCount()
{
    int count = 0;
    EnumThreadWindows(GetCurrentThreadId(), &CountWindow, reinterpret_cast<LPARAM>(&count));
    return count;
}
} // namespace

TEST(EditorWindowServices, ReentrantMessagesDuringAMenuOrACommit)
{
    BareEditor f;
    ASSERT_TRUE(f.module);
    IGraphicsWin& editor = f.editor;
    editor.AddBackground(101, "resources/img/Background.png");
    auto owned = std::make_unique<PumpingEntryControl>(editor);
    PumpingEntryControl* control = owned.get();
    editor.AddControl(std::move(owned));
    editor.PrepareDrawing();
    TestHostWindow host(400, 140);
    TestHostWindow other(100, 50);
    HWND window = static_cast<HWND>(editor.OpenWindow(host.Handle()));
    ASSERT_NE(window, nullptr);
    PumpMessages();

    // A tick that arrives while the commit runs finds the entry already closed: the text
    // is committed once.
    editor.OpenTextEntry(control, control->TextStyle(), control->DrawArea(), "abc", nullptr);
    const HWND box = editor.TextEntryWindow();
    ASSERT_NE(box, nullptr);
    SendMessageA(box, WM_KEYDOWN, VK_RETURN, 1);
    SendMessageA(window, WM_TIMER, IGraphicsWin::kTimerId, 0);
    EXPECT_EQ(control->texts, (std::vector<std::string>{"abc"}));
    EXPECT_EQ(editor.TextEntryWindow(), nullptr);
    EXPECT_FALSE(IsWindow(box));

    // The window closes while its menu is shown (WM_CLOSE, then Escape): the menu gives
    // none and leaves the thread's other windows alone.
    SetWindowPos(other.Handle(), nullptr, 600, 400, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); // away from the menu
    PumpMessages();
    ValidateRect(other.Handle(), nullptr);
    IPopupMenu menu;
    menu.AddItem("one");
    PostMessageA(window, WM_CLOSE, 0, 0);
    PostMessageA(other.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
    EXPECT_EQ(editor.PopupMenu(menu, IRectangle(10, 10, 50, 30)), nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(editor.WindowHandle(), nullptr);
    RECT update{};
    EXPECT_FALSE(GetUpdateRect(other.Handle(), &update, FALSE));
    PumpMessages();
}

TEST(EditorWindowServices, FrameDestroyedWithTheEditorInsideTakesItsTooltipAndPointer)
{
    BareEditor f;
    ASSERT_TRUE(f.module);
    IGraphicsWin& editor = f.editor;
    editor.SetShowsTooltips(true);
    TestHostWindow host(400, 140);
    const int before = TopLevelWindowCount();
    // The host's frame for the plug-in, a child of its main window.
    const HWND frame = CreateWindowExA(0, "STATIC", "", WS_CHILD | WS_VISIBLE, 0, 0, 380, 120,
                                       host.Handle(), nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(frame, nullptr);
    ASSERT_NE(editor.OpenWindow(frame), nullptr);
    ASSERT_TRUE(editor.ShowsTooltips());
    EXPECT_EQ(TopLevelWindowCount(), before + 1); // the tooltip window
    editor.HidePointer();

    DestroyWindow(frame);
    PumpMessages();
    EXPECT_EQ(editor.WindowHandle(), nullptr);
    EXPECT_EQ(TopLevelWindowCount(), before);
    EXPECT_FALSE(editor.PointerHidden());
    editor.CloseWindow();
}
