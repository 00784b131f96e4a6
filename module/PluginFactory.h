#pragma once
#include "vst3/api/IPluginFactory.h"

// The module's exported functions. On Windows ZarvoLimiter.def names the exports; elsewhere the
// module is built with hidden symbols and these three are made visible (and the version script
// ZarvoLimiter.map keeps everything else local).
#if defined(_WIN32)
#define ZARVO_MODULE_EXPORT
#else
#define ZARVO_MODULE_EXPORT __attribute__((visibility("default")))
#endif

// The module's factory for its one class, the limiter effect ("ZarvoLimiter", category "Audio
// Module Class", sub-categories "Fx|Dynamics"). The first call creates the factory (the caller
// owns its one reference) and registers the class; later calls return the same factory with one
// more reference, until its last release destroys it, after which the next call builds a new
// one. The factory's createInstance builds each plug-in object under a module-wide lock.
// [main thread; takes no lock itself]
extern "C" ZARVO_MODULE_EXPORT Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
