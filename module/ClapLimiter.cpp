// The limiter on the CLAP binding, for the CLAP module.
#include "module/ClapLimiter.h"

#include "plugin/ZarvoLimiterImpl.h"

template class ZarvoLimiterOn<IPlugCLAP>;
