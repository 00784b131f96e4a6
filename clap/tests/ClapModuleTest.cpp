// The CLAP module as a host finds it: its one export, the entry, the factory and descriptor,
// the extensions and ports the plug-in offers, and its editor's answers before a window exists.
#include "ZarvoVersion.h"
#include "clap/tests/ClapFixture.h"
#include "module/tests/ExportTable.h"
#include "module/tests/ModuleFixture.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using claphost::ClapModule;
using claphost::ClapPlugin;

// The whole list is compared, so an extra exported symbol fails the test just as a missing one
// does.
TEST(ClapModule, ExportsOnlyTheEntry)
{
    EXPECT_EQ(ExportedNames(BesideProgram(ZARVO_CLAP_MODULE)),
              std::vector<std::string>{"clap_entry"});
}

TEST(ClapModule, EntryFactoryAndDescriptor)
{
    auto module = LoadClapModule();
    ASSERT_TRUE(module);
    const clap_plugin_entry_t& entry = module->Entry();
    EXPECT_EQ(entry.clap_version.major, 1u);
    EXPECT_EQ(entry.clap_version.minor, 2u);
    // Hosts (and wrappers beside them) may init again before deinit: still true, still usable.
    EXPECT_TRUE(entry.init(module->Path().c_str()));
    // Gives back only the extra init. The factory and plug-in calls further down need the entry to
    // stay initialised after it.
    entry.deinit();
    // An id the module does not know, and a null id, must both come back as null instead of as the
    // plug-in factory.
    EXPECT_EQ(entry.get_factory("clap.preset-discovery-factory/2"), nullptr);
    EXPECT_EQ(entry.get_factory(nullptr), nullptr);

    const clap_plugin_factory_t& factory = module->Factory();
    ASSERT_EQ(factory.get_plugin_count(&factory), 1u);
    // Valid indices run from 0 to count - 1, so with one plug-in index 1 is the first one out of
    // range.
    EXPECT_EQ(factory.get_plugin_descriptor(&factory, 1), nullptr);
    const clap_plugin_descriptor_t* d = factory.get_plugin_descriptor(&factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(clap_version_is_compatible(d->clap_version));
    EXPECT_STREQ(d->id, "com.vostrel.zarvolimiter");
    EXPECT_STREQ(d->name, "ZarvoLimiter");
    EXPECT_STREQ(d->vendor, "Vostrel");
    EXPECT_STREQ(d->version, ZARVO_VERSION_STRING);
    std::vector<std::string> features;
    // The feature list has no length of its own: a null pointer ends it. The comparison that
    // follows also fixes the order of the entries.
    for (const char* const* f = d->features; *f != nullptr; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string>{"audio-effect", "limiter", "mono"}));

    claphost::ClapHost host;
    // The host is valid in both calls, so the refusal can only come from the id: an unknown one
    // first, then null.
    EXPECT_EQ(factory.create_plugin(&factory, host.Raw(), "com.vostrel.other"), nullptr);
    EXPECT_EQ(factory.create_plugin(&factory, host.Raw(), nullptr), nullptr);
    const clap_plugin_t* plugin = factory.create_plugin(&factory, host.Raw(), d->id);
    ASSERT_NE(plugin, nullptr);
    // Compares addresses, not texts: the instance must point at the very descriptor the factory
    // handed out.
    EXPECT_EQ(plugin->desc, d);
    // No host call before init, not even for an extension.
    EXPECT_EQ(host.threadChecks.load(), 0);
    // The raw plug-in has no owner here, so the test destroys it itself, while the host it was
    // created with is still alive.
    plugin->destroy(plugin);
}

TEST(ClapModule, ExtensionsAndPorts)
{
    auto plugin = MakeClapEffect(LoadClapModule());
    ASSERT_TRUE(plugin);
    struct Case
    {
        const char* id;
        bool offered;
    };
    const Case cases[] = {
        {CLAP_EXT_AUDIO_PORTS, true},
        {CLAP_EXT_PARAMS, true},
        {CLAP_EXT_STATE, true},
        {CLAP_EXT_LATENCY, true},
        {CLAP_EXT_GUI, true},
#if defined(_WIN32)
        {CLAP_EXT_POSIX_FD_SUPPORT, false},
        {CLAP_EXT_TIMER_SUPPORT, false},
#else
        {CLAP_EXT_POSIX_FD_SUPPORT, true},
        {CLAP_EXT_TIMER_SUPPORT, true},
#endif
        {CLAP_EXT_NOTE_PORTS, false}, // an audio effect: no note ports, no note events
        {CLAP_EXT_RENDER, false},     // offline rendering sounds the same
        {"clap.params.draft", false},
    };
    // The returned pointer is reduced to offered or not, so a row marked false fails if the
    // extension does turn up.
    for (const Case& c : cases)
        EXPECT_EQ(plugin->Raw()->get_extension(plugin->Raw(), c.id) != nullptr, c.offered) << c.id;
    EXPECT_EQ(plugin->Raw()->get_extension(plugin->Raw(), nullptr), nullptr);

    const auto* ports = plugin->Ext<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    for (bool isInput : {true, false})
    {
        ASSERT_EQ(ports->count(plugin->Raw(), isInput), 1u);
        // Left uninitialised, which is why the get below is an ASSERT: if it fails, the test stops
        // before it reads the fields.
        clap_audio_port_info_t info;
        ASSERT_TRUE(ports->get(plugin->Raw(), 0, isInput, &info));
        EXPECT_EQ(info.channel_count, 1u);
        // Masked, so further flags on the port would not fail the test.
        EXPECT_EQ(info.flags & CLAP_AUDIO_PORT_IS_MAIN, CLAP_AUDIO_PORT_IS_MAIN);
        EXPECT_STREQ(info.port_type, "mono");
        EXPECT_EQ(info.in_place_pair, 0u); // in place allowed, with the other port (id 0)
        EXPECT_FALSE(ports->get(plugin->Raw(), 1, isInput, &info));
    }
}

TEST(ClapModule, EditorBeforeAWindow)
{
    auto plugin = MakeClapEffect(LoadClapModule());
    ASSERT_TRUE(plugin);
    const clap_plugin_t* p = plugin->Raw();
    const auto* gui = plugin->Ext<clap_plugin_gui_t>(CLAP_EXT_GUI);
#if defined(_WIN32)
    // The other name is a real CLAP window API too, but one that belongs to a different platform,
    // so the editor has to refuse it.
    const char* native = CLAP_WINDOW_API_WIN32;
    const char* other = CLAP_WINDOW_API_X11;
#else
    const char* native = CLAP_WINDOW_API_X11;
    const char* other = CLAP_WINDOW_API_WIN32;
#endif
    EXPECT_TRUE(gui->is_api_supported(p, native, false));
    EXPECT_FALSE(gui->is_api_supported(p, native, true)); // embedded only
    EXPECT_FALSE(gui->is_api_supported(p, other, false));
    // Both start with the opposite of the expected answer, so the checks pass only if the call
    // really writes them.
    const char* api = nullptr;
    bool floating = true;
    ASSERT_TRUE(gui->get_preferred_api(p, &api, &floating));
    EXPECT_STREQ(api, native);
    EXPECT_FALSE(floating);

    std::uint32_t w = 0, h = 0;
    EXPECT_FALSE(gui->get_size(p, &w, &h)); // only after create
    ASSERT_TRUE(gui->create(p, native, false));
    // One editor per instance: a second create is refused until destroy, and the first editor
    // stays usable for the calls below.
    EXPECT_FALSE(gui->create(p, native, false));
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 369u);
    EXPECT_EQ(h, 100u);
    EXPECT_FALSE(gui->can_resize(p));
    // The scale applies to the 369 x 100 base size, before any window exists: 2.0 gives 738 x 200.
    EXPECT_TRUE(gui->set_scale(p, 2.0));
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 738u);
    EXPECT_EQ(h, 200u);
    // A scale below 1 is refused and leaves the old one in force: adjust_size still answers 738 x
    // 200 afterwards.
    EXPECT_FALSE(gui->set_scale(p, 0.5));
    // The editor cannot be resized, so whatever size is proposed, here 1 x 1, is replaced by the
    // current one.
    std::uint32_t aw = 1, ah = 1;
    ASSERT_TRUE(gui->adjust_size(p, &aw, &ah));
    EXPECT_EQ(aw, 738u);
    EXPECT_EQ(ah, 200u);
    // Only the current scaled size is accepted. 800 x 200 is refused for its width alone.
    EXPECT_TRUE(gui->set_size(p, 738, 200));
    EXPECT_FALSE(gui->set_size(p, 800, 200));
    clap_window_t wrong{};
    wrong.api = other;
    // A refused parent does not end the editor, so destroy is still due after it.
    EXPECT_FALSE(gui->set_parent(p, &wrong));
    gui->destroy(p);
    // A new editor starts at 1x again.
    ASSERT_TRUE(gui->create(p, native, false));
    ASSERT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_EQ(w, 369u);
    gui->destroy(p);
}
