// The editor resized through clap.gui without a window: the sizes adjust_size gives, the factor
// a set_size draws at, and the user's size over a closed editor and the state.
#include "clap/tests/ClapFixture.h"
#include "clap/tests/InProcessLimiter.h"
#include "editor/tests/PictureChecks.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
// The limiter made here with its gui created (no window: set_parent is never called).
struct GuiFixture : InProcessLimiter
{
    const clap_plugin_gui_t* gui = plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);

    GuiFixture()
    {
        const char* api = nullptr;
        bool floating = false;
        EXPECT_TRUE(gui->get_preferred_api(Raw(), &api, &floating));
        EXPECT_TRUE(gui->create(Raw(), api, false));
    }
    const clap_plugin_t* Raw() const { return plugin->Raw(); }
    std::pair<std::uint32_t, std::uint32_t> Size() const
    {
        std::uint32_t w = 0;
        std::uint32_t h = 0;
        EXPECT_TRUE(gui->get_size(Raw(), &w, &h));
        return {w, h};
    }
    std::vector<std::uint32_t> Paint() const { return PaintWhole(Editor()); }
};

std::uint32_t AllowedHeight(std::uint32_t width)
{
    return static_cast<std::uint32_t>(std::lround(100 * (width / 369.0)));
}
} // namespace

TEST(ClapGuiResize, HintsAndAdjustSizeGiveTheNearestAllowedSize)
{
    GuiFixture f;
    EXPECT_TRUE(f.gui->can_resize(f.Raw()));
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(f.gui->get_resize_hints(f.Raw(), &hints));
    EXPECT_TRUE(hints.can_resize_horizontally);
    EXPECT_TRUE(hints.can_resize_vertically);
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    EXPECT_EQ(hints.aspect_ratio_width, 369u);
    EXPECT_EQ(hints.aspect_ratio_height, 100u);
    EXPECT_FALSE(f.gui->get_resize_hints(f.Raw(), nullptr));

    const struct
    {
        std::uint32_t width, height, allowedWidth, allowedHeight;
    } cases[] = {
        {100, 30, 369, 100},                   // too small: 1×
        {0, 0, 369, 100},                      // nothing at all
        {5000, 2000, 1476, 400},               // too large: 4×
        {0xFFFFFFFFu, 0xFFFFFFFFu, 1476, 400}, // beyond any int
        {738, 400, 788, 214},                  // wrong aspect: too tall
        {1000, 100, 961, 260},                 // wrong aspect: too wide
        {481, 129, 481, 130},                  // odd pixels
        {555, 150, 555, 150},                  // allowed already
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        std::uint32_t w = c.width;
        std::uint32_t h = c.height;
        ASSERT_TRUE(f.gui->adjust_size(f.Raw(), &w, &h));
        EXPECT_EQ(w, c.allowedWidth);
        EXPECT_EQ(h, c.allowedHeight);
    }
    // Adjusting resizes nothing.
    EXPECT_EQ(f.Size(), std::make_pair(369u, 100u));
    EXPECT_EQ(f.host.Misbehaviours(), 0);
}

// A size the host sets is drawn at width / 369 with the pictures of the display scale: reduced
// to 1× it is the 1× picture. A size the editor can't take is refused.
TEST(ClapGuiResize, SetSizeDrawsAtTheFactorTheSizeImplies)
{
    GuiFixture reference;
    const std::vector<std::uint32_t> one = reference.Paint();
    for (const std::uint32_t width : {480u, 996u}) // 1.3× and 2.7×
    {
        SCOPED_TRACE(width);
        GuiFixture f;
        const std::uint32_t height = AllowedHeight(width);
        ASSERT_TRUE(f.gui->set_size(f.Raw(), width, height));
        EXPECT_DOUBLE_EQ(f.Editor().ScaleFactor(), width / 369.0);
        EXPECT_EQ(f.Size(), std::make_pair(width, height));
        ASSERT_EQ(f.Editor().Surface()->Width(), static_cast<int>(width));
        ASSERT_EQ(f.Editor().Surface()->Height(), static_cast<int>(height));
        ExpectReducesToOne(f.Paint(), static_cast<int>(width), static_cast<int>(height), one);

        EXPECT_FALSE(f.gui->set_size(f.Raw(), width, height + 40)); // not an allowed size
        EXPECT_FALSE(f.gui->set_size(f.Raw(), 100, 20));
        EXPECT_EQ(f.Size(), std::make_pair(width, height));
    }
}

// The host's size is the user's: it stays over a new scale and a closed and created editor,
// and goes with the state into another instance, which shows it at its first get_size.
TEST(ClapGuiResize, TheUsersSizeOutlivesScalesCloseAndState)
{
    GuiFixture saved;
    std::vector<std::uint8_t> plain;
    ASSERT_TRUE(saved.plugin->SaveState(plain));
    ASSERT_TRUE(saved.gui->set_scale(saved.Raw(), 1.5));
    EXPECT_EQ(saved.Size(), std::make_pair(554u, 150u));
    std::vector<std::uint8_t> scaled;
    ASSERT_TRUE(saved.plugin->SaveState(scaled));
    EXPECT_EQ(scaled, plain); // a display scale is no choice of the user's

    ASSERT_TRUE(saved.gui->set_size(saved.Raw(), 590, 160));
    ASSERT_TRUE(saved.gui->set_scale(saved.Raw(), 2.0));
    EXPECT_EQ(saved.Size(), std::make_pair(590u, 160u));
    saved.gui->destroy(saved.Raw());
    ASSERT_TRUE(saved.gui->create(saved.Raw(), CLAP_WINDOW_API_X11, false) ||
                saved.gui->create(saved.Raw(), CLAP_WINDOW_API_WIN32, false));
    EXPECT_EQ(saved.Size(), std::make_pair(590u, 160u));
    std::vector<std::uint8_t> blob;
    ASSERT_TRUE(saved.plugin->SaveState(blob));
    EXPECT_GT(blob.size(), plain.size());

    GuiFixture loaded;
    ASSERT_TRUE(loaded.plugin->LoadState(blob, 7));
    EXPECT_EQ(loaded.Size(), std::make_pair(590u, 160u));
    EXPECT_DOUBLE_EQ(loaded.Editor().ScaleFactor(), 590 / 369.0);
    // A state without the size leaves the editor's as it is.
    ASSERT_TRUE(loaded.plugin->LoadState(plain));
    EXPECT_EQ(loaded.Size(), std::make_pair(590u, 160u));
}
