// The limiter on the VST3 binding, for the VST3 module.
#include "plugin/ZarvoLimiterImpl.h"

template class ZarvoLimiterOn<IPlugVST3>;
