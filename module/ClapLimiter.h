#pragma once
#include "clap/IPlugCLAP.h"
#include "plugin/ZarvoLimiter.h"

// The limiter on the CLAP binding, for the CLAP module (instantiated in ClapLimiter.cpp).
extern template class ZarvoLimiterOn<IPlugCLAP>;
using ZarvoLimiterClap = ZarvoLimiterOn<IPlugCLAP>;
