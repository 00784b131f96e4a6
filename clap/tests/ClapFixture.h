#pragma once
#include "claphost/ClapModule.h"
#include "claphost/ClapPlugin.h"
#include "module/tests/ModuleFixture.h"

#include <memory>
#include <string>

// Loading the built CLAP module (ZARVO_CLAP_MODULE, relative to the test program's folder) and
// making its effect through the test host.

constexpr const char* kZarvoClapId = "com.vostrel.zarvolimiter";
// Host ids: the base's parameter indices (the knobs' as in ModuleFixture.h), and the bypass switch
// the binding adds.
enum : clap_id
{
    kCeilingModeId = 5,
    kCeilingId = 6,
    kGainReductionId = 7,
    kBypassId = 0x62706173,
};

// The module, or null with a failure recorded.
std::shared_ptr<claphost::ClapModule> LoadClapModule();
// The limiter, initialised; with maxBlock > 0 also activated at rate and processing. Null with a
// failure recorded.
std::unique_ptr<claphost::ClapPlugin>
MakeClapEffect(const std::shared_ptr<claphost::ClapModule>& module, std::uint32_t maxBlock = 0,
               double rate = 44100.0, claphost::ClapHost::Offer offer = {});
