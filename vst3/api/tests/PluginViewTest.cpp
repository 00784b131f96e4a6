/*
 * Puts a CPluginView through the calls a host makes on an editor: size, frame, attach and remove,
 * then interface queries and reference counts, checking the result code as well as the stored
 * value. TestFrame counts references on itself, which shows whether the view takes one. Views come
 * from new and are given up with release, so both tests end with that call instead of a delete.
 */
#include "vst3/api/CPluginView.h"

#include <gtest/gtest.h>

namespace
{
using namespace Steinberg;

class TestFrame : public IPlugFrame
{
public:
    tresult PLUGIN_API queryInterface(const TUID, void** obj) override
    {
        *obj = nullptr;
        return kNoInterface;
    }
    // Counting alone, with no delete at zero, because the frame lives on the test's stack.
    uint32 PLUGIN_API addRef() override { return ++refs; }
    uint32 PLUGIN_API release() override { return --refs; }
    tresult PLUGIN_API resizeView(IPlugView*, ViewRect*) override { return kResultOk; }

    uint32 refs = 0;
};

TEST(CPluginView, KeepsRectFrameAndWindow)
{
    const ViewRect initial{0, 0, 369, 100};
    auto* view = new CPluginView(&initial);
    ViewRect size{};
    ASSERT_EQ(view->getSize(&size), kResultTrue);
    EXPECT_EQ(size.getWidth(), 369);
    EXPECT_EQ(size.getHeight(), 100);
    EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);

    ViewRect moved{10, 20, 110, 220};
    EXPECT_EQ(view->onSize(&moved), kResultTrue);
    // Null is accepted here, unlike in getSize, and leaves the rectangle as it was: right is still
    // 110 and bottom 220 below.
    EXPECT_EQ(view->onSize(nullptr), kResultTrue);
    EXPECT_EQ(view->getRect().right, 110);
    EXPECT_EQ(view->getRect().bottom, 220);

    TestFrame frame;
    EXPECT_EQ(view->setFrame(&frame), kResultTrue);
    EXPECT_EQ(view->getFrame(), &frame);
    EXPECT_EQ(frame.refs, 0u); // kept without a reference

    int window = 0;
    EXPECT_EQ(view->attached(&window, kPlatformTypeHWND), kResultOk);
    EXPECT_EQ(view->getSystemWindow(), &window);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_FALSE(view->isAttached());

    void* iface = nullptr;
    ASSERT_EQ(view->queryInterface(IPlugView::iid, &iface), kResultOk);
    EXPECT_EQ(iface, static_cast<IPlugView*>(view));
    // One reference from new and one from queryInterface; the two release calls below balance
    // them.
    EXPECT_EQ(view->getRefCount(), 2u);
    static_cast<IPlugView*>(iface)->release();
    EXPECT_TRUE(view->isTypeOf("CPluginView"));
    view->release();
}

TEST(CPluginView, DeclinesInputFocusAndResizing)
{
    auto* view = new CPluginView;
    ViewRect rect{};
    const tresult answers[] = {
        view->isPlatformTypeSupported(kPlatformTypeHWND),
        view->onWheel(1.0f),
        view->onKeyDown(u'a', 0, 0),
        view->onKeyUp(u'a', 0, 0),
        view->onFocus(1),
        view->canResize(),
        view->checkSizeConstraint(&rect),
    };
    for (tresult answer : answers)
        EXPECT_EQ(answer, kResultFalse);
    view->release();
}
} // namespace
