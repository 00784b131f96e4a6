// The editor view resized by the host and by the editor's own grip: the sizes it takes, the
// factor it then draws at, which sizes count as the user's, and where the user's size is kept.
#include "editor/IGraphics.h"
#include "editor/IResizeGripControl.h"
#include "editor/tests/PictureChecks.h"
#include "framework/IStateChunk.h"
#include "plugin/ZarvoLimiter.h"
#include "vst3/IPlugVST3View.h"
#include "vst3host/HostPlugFrame.h"

#include <cmath>
#include <gtest/gtest.h>
#include <vector>

using namespace Steinberg;
using namespace vst3host;

namespace
{
// A platform type no build has: attached opens no window, yet the view counts as attached.
constexpr FIDString kNoWindow = "NoWindow";

// The limiter's own editor, with a view attached in a frame of the test's own.
struct ResizeFixture
{
    ResizeFixture()
    {
        view = plug->createView("editor");
        view->setFrame(frame.get());
        EXPECT_EQ(view->attached(nullptr, kNoWindow), kResultOk);
    }
    ~ResizeFixture()
    {
        if (view != nullptr)
            Close();
        plug->release();
    }
    void Close()
    {
        view->removed();
        view->setFrame(nullptr);
        view->release();
        view = nullptr;
    }
    IGraphics& Editor() const { return *dynamic_cast<IGraphics*>(plug->Editor()); }
    ViewRect Size() const
    {
        ViewRect rect{};
        EXPECT_EQ(view->getSize(&rect), kResultOk);
        return rect;
    }
    // The editor's whole surface after a draw pass of everything, as a window opening shows it.
    std::vector<std::uint32_t> Paint() const
    {
        IGraphics& editor = Editor();
        for (int i = 0; i < editor.ControlCount(); ++i)
            editor.GetControl(i)->MarkDirty(false);
        IRectangle area;
        editor.CollectDirtyArea(area);
        editor.DrawArea(area);
        return PixelsOf(*editor.Surface());
    }
    // A left-button drag of the grip by (dx, dy) window pixels, as a window hands it on.
    void DragGrip(int dx, int dy) const
    {
        IGraphics& editor = Editor();
        IMouseModifiers left;
        left.left = true;
        const int startX = editor.ToPhysical(362);
        const int startY = editor.ToPhysical(93);
        editor.MouseDown(editor.ToLogical(startX), editor.ToLogical(startY), left);
        editor.MouseDrag(editor.ToLogical(startX + dx), editor.ToLogical(startY + dy), left);
        editor.MouseUp(editor.ToLogical(startX + dx), editor.ToLogical(startY + dy), left);
    }

    ZarvoLimiter* plug = new ZarvoLimiter;
    InterfacePtr<HostPlugFrame> frame = MakeHostObject<HostPlugFrame>();
    IPlugView* view = nullptr;
};

// The allowed window height for a width: the layout's aspect ratio, rounded.
int AllowedHeight(int width)
{
    return static_cast<int>(std::lround(100 * (width / 369.0)));
}
} // namespace

TEST(ViewResize, CheckSizeConstraintGivesTheNearestAllowedSize)
{
    ResizeFixture f;
    EXPECT_EQ(f.view->canResize(), kResultTrue);
    const struct
    {
        int width, height, allowedWidth, allowedHeight;
    } cases[] = {
        {738, 200, 738, 200},    // 2×, allowed already
        {555, 150, 555, 150},    // an odd width that keeps the ratio
        {100, 30, 369, 100},     // too small: 1×
        {0, 0, 369, 100},        // nothing at all
        {5000, 2000, 1476, 400}, // too large: 4×
        {738, 201, 738, 200},    // one pixel off
        {481, 129, 481, 130},    // odd pixels
        {738, 400, 788, 214},    // too tall
        {1000, 100, 961, 260},   // too wide
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        ViewRect asked{10, 20, 10 + c.width, 20 + c.height};
        ASSERT_EQ(f.view->checkSizeConstraint(&asked), kResultTrue);
        EXPECT_EQ(asked.left, 10);
        EXPECT_EQ(asked.top, 20);
        EXPECT_EQ(asked.getWidth(), c.allowedWidth);
        EXPECT_EQ(asked.getHeight(), c.allowedHeight);
    }
    EXPECT_EQ(f.view->checkSizeConstraint(nullptr), kInvalidArgument);

    // Whatever is asked, the answer is an allowed size.
    for (int w = -50; w < 1700; w += 41)
    {
        for (int h = -50; h < 520; h += 29)
        {
            ViewRect asked{0, 0, w, h};
            ASSERT_EQ(f.view->checkSizeConstraint(&asked), kResultTrue);
            ASSERT_GE(asked.right, 369);
            ASSERT_LE(asked.right, 1476);
            ASSERT_EQ(asked.bottom, AllowedHeight(asked.right)) << w << " x " << h;
        }
    }
}

// A size the host sets is drawn at width / 369 with the pictures of the display scale: reduced
// to 1× it is the 1× picture.
TEST(ViewResize, OnSizeDrawsAtTheFactorTheSizeImplies)
{
    ResizeFixture reference;
    const std::vector<std::uint32_t> one = reference.Paint();
    for (const int width : {480, 996}) // 1.3× and 2.7×
    {
        SCOPED_TRACE(width);
        ResizeFixture f;
        ViewRect size{0, 0, width, AllowedHeight(width)};
        EXPECT_EQ(f.view->onSize(&size), kResultOk);
        EXPECT_DOUBLE_EQ(f.Editor().ScaleFactor(), width / 369.0);
        EXPECT_EQ(f.Size().right, width);
        EXPECT_EQ(f.Size().bottom, size.bottom);
        ASSERT_EQ(f.Editor().Surface()->Width(), width);
        ASSERT_EQ(f.Editor().Surface()->Height(), size.bottom);
        ExpectReducesToOne(f.Paint(), width, size.bottom, one);
    }
}

// The display scale sets the start; the host's own sizes after that are the user's and stay over
// later scales, a new view and a closed editor, while the size answering the editor's own
// request for a scale is not the user's.
TEST(ViewResize, TheUsersSizeOutlivesScalesAndViews)
{
    ResizeFixture f;
    f.frame->AnswerWithOnSize(true);
    IPlugViewContentScaleSupport* scaling = nullptr;
    ASSERT_EQ(f.view->queryInterface(IPlugViewContentScaleSupport::iid,
                                     reinterpret_cast<void**>(&scaling)),
              kResultOk);
    scaling->release();
    ASSERT_EQ(scaling->setContentScaleFactor(1.5f), kResultOk);
    EXPECT_EQ(f.Size().right, 554);
    int w = 0;
    int h = 0;
    EXPECT_FALSE(f.Editor().UserSize(w, h));
    ViewRect same{0, 0, 554, 150};
    f.view->onSize(&same); // the host repeating the size it has
    EXPECT_FALSE(f.Editor().UserSize(w, h));
    ViewRect toolbar{0, 0, 620, 150};
    f.view->onSize(&toolbar); // the host's own layout, not a size the editor takes
    EXPECT_FALSE(f.Editor().UserSize(w, h));
    EXPECT_EQ(f.Editor().WindowWidth(), 554);

    ViewRect chosen{0, 0, 590, 160};
    f.view->onSize(&chosen);
    ASSERT_TRUE(f.Editor().UserSize(w, h));
    EXPECT_EQ(w, 590);
    EXPECT_EQ(h, 160);
    const std::size_t asked = f.frame->Resizes().size();
    EXPECT_EQ(scaling->setContentScaleFactor(2.0f), kResultOk);
    EXPECT_EQ(f.frame->Resizes().size(), asked); // nothing asked of the host
    EXPECT_EQ(f.Size().right, 590);

    f.Close();
    f.view = f.plug->createView("editor");
    EXPECT_EQ(f.Size().right, 590);
    EXPECT_EQ(f.Size().bottom, 160);
    f.view->setFrame(f.frame.get());
    EXPECT_EQ(f.view->attached(nullptr, kNoWindow), kResultOk);
    EXPECT_EQ(f.Editor().WindowWidth(), 590);
}

// The grip asks the host through resizeView and the editor takes the size only when the host
// does; a host that refuses leaves the editor as it is.
TEST(ViewResize, TheGripAsksTheHostWhichMayRefuse)
{
    ResizeFixture f;
    f.frame->AnswerWithOnSize(true);
    f.DragGrip(221, 60); // 369 + 221 = 590
    ASSERT_EQ(f.frame->Resizes().size(), 1u);
    EXPECT_EQ(f.frame->Resizes()[0].rect.right, 590);
    EXPECT_EQ(f.frame->Resizes()[0].rect.bottom, 160);
    EXPECT_EQ(f.Editor().WindowWidth(), 590);
    EXPECT_EQ(f.Editor().WindowHeight(), 160);

    f.frame->SetResult(kResultFalse);
    f.DragGrip(500, 140);
    EXPECT_EQ(f.frame->Resizes().size(), 2u);
    EXPECT_EQ(f.Editor().WindowWidth(), 590);
    EXPECT_EQ(f.Size().right, 590);

    // A right-button press on the grip resizes nothing.
    f.frame->SetResult(kResultOk);
    IMouseModifiers right;
    right.right = true;
    f.Editor().MouseDown(362, 93, right);
    f.Editor().MouseDrag(300, 60, right);
    f.Editor().MouseUp(300, 60, right);
    EXPECT_EQ(f.frame->Resizes().size(), 2u);
}

// The user's size goes into the project state as a record of its own (none while there is no
// such size, so the state is then the earlier bytes); a loaded one is taken by the next view, or
// by the open editor's next tick, which asks the host for it.
TEST(ViewResize, TheSizeSurvivesAStateRoundTrip)
{
    ResizeFixture saved;
    IStateChunk plain;
    ASSERT_TRUE(saved.plug->SaveProjectState(plain));
    EXPECT_EQ(plain.Size(), 44); // chunk and bypass flag only
    ViewRect chosen{0, 0, 1107, 300};
    saved.view->onSize(&chosen);
    IStateChunk blob;
    ASSERT_TRUE(saved.plug->SaveProjectState(blob));
    EXPECT_GT(blob.Size(), 44);

    auto* closed = new ZarvoLimiter;
    ASSERT_TRUE(closed->LoadProjectState(blob.Data(), blob.Size()));
    IPlugView* view = closed->createView("editor");
    ViewRect size{};
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 1107);
    EXPECT_EQ(size.bottom, 300);
    // A state without the record leaves the size as it is.
    ASSERT_TRUE(closed->LoadProjectState(plain.Data(), plain.Size()));
    EXPECT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.right, 1107);
    view->release();
    closed->release();

    ResizeFixture open;
    ASSERT_TRUE(open.plug->LoadProjectState(blob.Data(), blob.Size()));
    EXPECT_EQ(open.Editor().WindowWidth(), 369);
    open.Editor().TimerTick(0.0);
    EXPECT_EQ(open.Editor().WindowWidth(), 1107);
    ASSERT_EQ(open.frame->Resizes().size(), 1u);
    EXPECT_EQ(open.frame->Resizes()[0].rect.right, 1107);
    EXPECT_EQ(open.frame->Resizes()[0].rect.bottom, 300);
}
