// The UI library as an LV2 host loads it: dlopen, lv2ui_descriptor, instantiate in a host window
// of the test's own under Xvfb, with the host features recorded (port writes, touch, resize) and
// the host's idle calls as the editor's only loop. Input is synthesised with XTest.
#include <chrono>
#include <cstdint>
#include <dlfcn.h>
#include <fontconfig/fontconfig.h>
#include <lv2/atom/atom.h>
#include <lv2/options/options.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// clang-format off
// GoogleTest before Xlib, whose macros (None, Bool) would break its templates.
#include <gtest/gtest.h>
#include <X11/Xlib.h>
#include "editor/tests/X11TestDisplay.h"
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
// clang-format on

// Fontconfig keeps part of what it parses from its configuration files unreachable for the life
// of the process: its leak, not ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace
{
constexpr std::uint32_t kAttackPort = 2;
constexpr std::uint32_t kGainReductionPort = 9;
constexpr int kAttackKnobX = 46;
constexpr int kKnobY = 47;

// What the UI told the host.
struct HostRecord
{
    std::vector<std::pair<std::uint32_t, float>> writes;
    std::vector<std::pair<std::uint32_t, bool>> touches;
    std::vector<std::pair<int, int>> sizes;
    std::map<std::string, LV2_URID> urids;
};

void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size,
           std::uint32_t format, const void* buffer)
{
    auto& record = *static_cast<HostRecord*>(controller);
    if (size == sizeof(float) && format == 0)
        record.writes.emplace_back(port, *static_cast<const float*>(buffer));
}

void Touch(LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed)
{
    static_cast<HostRecord*>(handle)->touches.emplace_back(port, grabbed);
}

int Resize(LV2UI_Feature_Handle handle, int width, int height)
{
    static_cast<HostRecord*>(handle)->sizes.emplace_back(width, height);
    return 0;
}

LV2_URID Map(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& urids = static_cast<HostRecord*>(handle)->urids;
    return urids.emplace(uri, static_cast<LV2_URID>(urids.size() + 1)).first->second;
}

class LV2Ui : public testing::Test
{
protected:
    void SetUp() override
    {
        FcInit(); // the program's own use of fontconfig, as a desktop host's toolkit has
        display = OpenTestDisplay();
        ASSERT_NE(display, nullptr) << "no X server (DISPLAY)";
        host = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 800, 250, 0, 0,
                                   0x808080);
        XMapWindow(display, host);
        XSync(display, False);
        library = dlopen(ZARVO_LV2_BUNDLE "/ZarvoLimiter_ui.so", RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(library, nullptr) << dlerror();
        using Entry = const LV2UI_Descriptor* (*)(std::uint32_t);
        const auto entry = reinterpret_cast<Entry>(dlsym(library, "lv2ui_descriptor"));
        ASSERT_NE(entry, nullptr);
        descriptor = entry(0);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(entry(1), nullptr);
        EXPECT_STREQ(descriptor->URI, "urn:vostrel:zarvolimiter#ui");
    }

    void TearDown() override
    {
        if (ui != nullptr)
            descriptor->cleanup(ui);
        if (library != nullptr)
            dlclose(library);
        if (display != nullptr)
        {
            XDestroyWindow(display, host);
            XCloseDisplay(display);
        }
    }

    // Instantiates with ui:parent, ui:resize, ui:touch, the URID map and, when scale > 0, the
    // ui:scaleFactor option; withParent false leaves the parent out.
    LV2UI_Handle Open(float scale = 0.0f, bool withParent = true)
    {
        scaleValue = scale;
        resizeFeature = {&record, &Resize};
        touchFeature = {&record, &Touch};
        map = {&record, &Map};
        options[0] = {LV2_OPTIONS_INSTANCE,
                      0,
                      Map(&record, LV2_UI__scaleFactor),
                      sizeof(float),
                      Map(&record, LV2_ATOM__Float),
                      &scaleValue};
        options[1] = {};
        const LV2_Feature parent = {LV2_UI__parent,
                                    reinterpret_cast<void*>(static_cast<std::uintptr_t>(host))};
        const LV2_Feature resize = {LV2_UI__resize, &resizeFeature};
        const LV2_Feature touch = {LV2_UI__touch, &touchFeature};
        const LV2_Feature mapping = {LV2_URID__map, &map};
        const LV2_Feature optionList = {LV2_OPTIONS__options, options};
        std::vector<const LV2_Feature*> features = {&resize, &touch, &mapping};
        if (withParent)
            features.push_back(&parent);
        if (scale > 0.0f)
            features.push_back(&optionList);
        features.push_back(nullptr);
        widget = nullptr;
        ui = descriptor->instantiate(descriptor, "urn:vostrel:zarvolimiter", ZARVO_LV2_BUNDLE "/",
                                     &Write, &record, &widget, features.data());
        if (ui != nullptr)
        {
            const auto* idleInterface = static_cast<const LV2UI_Idle_Interface*>(
                descriptor->extension_data(LV2_UI__idleInterface));
            EXPECT_NE(idleInterface, nullptr);
            idle = idleInterface != nullptr ? idleInterface->idle : nullptr;
            Pump();
        }
        return ui;
    }

    // The host's idle calls for a while (30 a second, as jalv's), after handing the X server
    // everything the test sent. Each call answers 0 while the UI is open.
    void Pump(std::chrono::milliseconds span = std::chrono::milliseconds(150))
    {
        XSync(display, False);
        const auto end = std::chrono::steady_clock::now() + span;
        while (std::chrono::steady_clock::now() < end)
        {
            EXPECT_EQ(idle(ui), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }

    void PortEvent(std::uint32_t port, float value)
    {
        descriptor->port_event(ui, port, sizeof value, 0, &value);
    }

    Window EditorWindow() const
    {
        return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget));
    }

    std::vector<std::uint32_t> Capture()
    {
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, EditorWindow(), &attributes);
        XImage* image =
            XGetImage(display, EditorWindow(), 0, 0, static_cast<unsigned>(attributes.width),
                      static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
        std::vector<std::uint32_t> pixels;
        if (image == nullptr)
            return pixels;
        for (int y = 0; y < attributes.height; ++y)
            for (int x = 0; x < attributes.width; ++x)
                pixels.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
        XDestroyImage(image);
        return pixels;
    }

    Display* display = nullptr;
    Window host = 0;
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    LV2UI_Handle ui = nullptr;
    LV2UI_Widget widget = nullptr;
    int (*idle)(LV2UI_Handle) = nullptr;
    HostRecord record;
    float scaleValue = 0.0f;
    LV2UI_Resize resizeFeature{};
    LV2UI_Touch touchFeature{};
    LV2_URID_Map map{};
    LV2_Options_Option options[2] = {};
};
} // namespace

TEST_F(LV2Ui, TellsTheHostItsSizeAtTheHostScale)
{
    struct Case
    {
        float scale; // 0: no option
        int width;
        int height;
    };
    // A factor the editor can't draw at stays 1×.
    for (const Case& c :
         {Case{0.0f, 369, 100}, Case{2.0f, 738, 200}, Case{1.5f, 554, 150}, Case{8.0f, 369, 100}})
    {
        SCOPED_TRACE(c.scale);
        record = HostRecord{};
        ASSERT_NE(Open(c.scale), nullptr);
        ASSERT_FALSE(record.sizes.empty());
        EXPECT_EQ(record.sizes.back(), std::make_pair(c.width, c.height));
        XWindowAttributes attributes{};
        ASSERT_NE(XGetWindowAttributes(display, EditorWindow(), &attributes), 0);
        EXPECT_EQ(attributes.width, c.width);
        EXPECT_EQ(attributes.height, c.height);
        descriptor->cleanup(ui);
        ui = nullptr;
    }
    // Without a parent window there is nothing to show the editor in.
    EXPECT_EQ(Open(0.0f, false), nullptr);
}

TEST_F(LV2Ui, EditsReachTheHostAsPortWritesInsideTouch)
{
    ASSERT_NE(Open(), nullptr);
    PortEvent(kAttackPort, 50.0f); // the knob now starts from 50 ms, not its default 10
    Pump();
    record.writes.clear();
    XTestFakeMotionEvent(display, DefaultScreen(display), kAttackKnobX, kKnobY, 0);
    XTestFakeButtonEvent(display, Button1, True, 0);
    Pump();
    XTestFakeMotionEvent(display, DefaultScreen(display), kAttackKnobX, kKnobY - 20, 0);
    Pump();
    XTestFakeButtonEvent(display, Button1, False, 0);
    Pump();

    ASSERT_FALSE(record.writes.empty());
    for (const auto& [port, value] : record.writes)
    {
        EXPECT_EQ(port, kAttackPort);
        EXPECT_GE(value, 50.0f);
        EXPECT_LE(value, 100.0f);
    }
    EXPECT_GT(record.writes.back().second, 50.0f);
    const std::vector<std::pair<std::uint32_t, bool>> gesture = {{kAttackPort, true},
                                                                 {kAttackPort, false}};
    EXPECT_EQ(record.touches, gesture);
}

TEST_F(LV2Ui, TheGainReductionPortLightsTheMeter)
{
    ASSERT_NE(Open(), nullptr);
    Pump();
    const std::vector<std::uint32_t> quiet = Capture();
    ASSERT_FALSE(quiet.empty());
    Pump();
    EXPECT_EQ(Capture(), quiet); // nothing moves on its own

    PortEvent(kGainReductionPort, 12.0f);
    Pump();
    const std::vector<std::uint32_t> lit = Capture();
    ASSERT_EQ(lit.size(), quiet.size());
    std::size_t changed = 0;
    for (std::size_t i = 0; i < lit.size(); ++i)
        changed += lit[i] != quiet[i] ? 1 : 0;
    EXPECT_GT(changed, 50u);
    EXPECT_TRUE(record.writes.empty()); // an output reading goes nowhere but the editor
}
