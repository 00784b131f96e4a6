#pragma once
// The limiter made inside the test program, where its editor can be reached, with a test host
// of its own; the editor is the platform's, driven without a window.
#include "claphost/ClapHost.h"
#include "claphost/ClapPlugin.h"
#include "editor/IGraphics.h"
#include "module/ClapLimiter.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

struct InProcessLimiter
{
    static constexpr clap_plugin_descriptor_t kDescriptor = {
        CLAP_VERSION_INIT, "test.effect", "Test", "", "", "", "", "1", "", nullptr};

    claphost::ClapHost host;
    ZarvoLimiterClap* limiter = new ZarvoLimiterClap();
    std::unique_ptr<claphost::ClapPlugin> plugin;

    InProcessLimiter()
    {
        std::string error;
        plugin =
            claphost::ClapPlugin::Adopt(limiter->ClapPlugin(host.Raw(), &kDescriptor), host, error);
        EXPECT_TRUE(plugin) << error;
    }
    IGraphics& Editor() const { return *static_cast<IGraphics*>(limiter->Editor()); }
};
