/*
 * Loads the CLAP module from beside the test program and makes its effect in the test host.
 * Failures are recorded in the running test and answered with null, so callers must check the
 * pointer.
 */
#include "clap/tests/ClapFixture.h"

#include "module/tests/ModuleFixture.h"

#include <gtest/gtest.h>

std::shared_ptr<claphost::ClapModule> LoadClapModule()
{
    std::string error;
    auto module = claphost::ClapModule::Load(BesideProgram(ZARVO_CLAP_MODULE), error);
    EXPECT_TRUE(module) << error;
    return module;
}

std::unique_ptr<claphost::ClapPlugin>
MakeClapEffect(const std::shared_ptr<claphost::ClapModule>& module, std::uint32_t maxBlock,
               double rate, claphost::ClapHost::Offer offer)
{
    if (!module)
        return nullptr;
    std::string error;
    auto plugin = claphost::ClapPlugin::Create(module, kZarvoClapId, error, offer);
    EXPECT_TRUE(plugin) << error;
    // With maxBlock 0 the plug-in is returned inactive.
    if (plugin && maxBlock > 0 && !plugin->Activate(rate, 1, maxBlock))
    {
        ADD_FAILURE() << "activate or start_processing failed";
        return nullptr;
    }
    return plugin;
}
