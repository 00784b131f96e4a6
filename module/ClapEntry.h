#pragma once
#include "clap/api/ClapPlugin.h"

// The CLAP module's one export: the entry a host reads (a data object, initialised at compile
// time). init may come several times before a deinit; the first publishes the module handle,
// the last deinit empties the editor's caches. The factory offers one plug-in,
// "com.vostrel.zarvolimiter".
#if defined(_WIN32)
#define ZARVO_CLAP_EXPORT __declspec(dllexport)
#else
#define ZARVO_CLAP_EXPORT __attribute__((visibility("default")))
#endif

extern "C" ZARVO_CLAP_EXPORT const clap_plugin_entry_t clap_entry;
