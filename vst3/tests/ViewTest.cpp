// The editor view: which names make one, what it answers while the plug-in has no editor, and
// how it holds its plug-in.
#include "plugin/ZarvoLimiter.h"
#include "vst3/IPlugVST3View.h"
#include "vst3/tests/ModuleFixture.h"

#include <gtest/gtest.h>

using namespace Steinberg;

namespace
{
// The limiter, telling when it is destroyed.
class WatchedLimiter : public ZarvoLimiter
{
public:
    explicit WatchedLimiter(bool& destroyedFlag) : destroyed(destroyedFlag) {}
    ~WatchedLimiter() override { destroyed = true; }

private:
    bool& destroyed;
};
} // namespace

TEST(View, OnlyEditorMakesAView)
{
    const std::unique_ptr<vst3host::Vst3Plugin> plugin = MakeEffect(LoadModule());
    ASSERT_TRUE(plugin);
    const struct
    {
        const char* name;
        bool made;
    } cases[] = {{"editor", true},   {"Editor", false}, {"editor ", false},
                 {"editors", false}, {"", false},       {nullptr, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name != nullptr ? c.name : "(null)");
        IPlugView* view = plugin->Controller()->createView(c.name);
        EXPECT_EQ(view != nullptr, c.made);
        if (view != nullptr)
        {
            EXPECT_EQ(view->release(), 0u);
        }
    }
}

TEST(View, WithoutAnEditorOnlyRemovedAndOnSizeSucceed)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    ASSERT_EQ(plug->Editor(), nullptr);
    IPlugView* view = plug->createView("editor");
    ASSERT_NE(view, nullptr);
    ViewRect rect{1, 2, 3, 4};
    EXPECT_EQ(view->isPlatformTypeSupported(kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->attached(nullptr, kPlatformTypeHWND), kResultFalse);
    EXPECT_EQ(view->getSize(&rect), kResultFalse);
    EXPECT_EQ(view->onSize(&rect), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_EQ(view->canResize(), kResultFalse);
    EXPECT_EQ(view->onKeyDown(u'a', 0, 0), kResultFalse);
    view->release();
    plug->release();
    EXPECT_TRUE(destroyed);
}

TEST(View, OpenViewsAreListedAndKeepThePluginAlive)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    IPlugView* first = plug->createView("editor");
    IPlugView* second = plug->createView("editor");
    ASSERT_EQ(plug->ViewCount(), 2);
    EXPECT_EQ(static_cast<IPlugView*>(plug->View(0)), first);
    EXPECT_EQ(static_cast<IPlugView*>(plug->View(1)), second);

    EXPECT_EQ(first->release(), 0u);
    ASSERT_EQ(plug->ViewCount(), 1);
    EXPECT_EQ(static_cast<IPlugView*>(plug->View(0)), second);

    // The host lets go of the plug-in first: the view still holds it.
    plug->release();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(second->removed(), kResultOk);
    second->release();
    EXPECT_TRUE(destroyed);
}

TEST(View, TerminateForgetsViewsThatStillReleaseThePlugin)
{
    bool destroyed = false;
    auto* plug = new WatchedLimiter(destroyed);
    ASSERT_EQ(plug->initialize(nullptr), kResultOk);
    IPlugView* view = plug->createView("editor");
    ASSERT_EQ(plug->ViewCount(), 1);
    EXPECT_EQ(plug->terminate(), kResultOk);
    EXPECT_EQ(plug->ViewCount(), 0);
    plug->release();
    EXPECT_FALSE(destroyed);
    view->release();
    EXPECT_TRUE(destroyed);
}
