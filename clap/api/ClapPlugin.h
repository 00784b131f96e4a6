#pragma once
// The host object, the plug-in object, its descriptor, the factory and the module's entry.
// Thread tags are the interface's own: [main-thread], [audio-thread], [thread-safe].
#include "ClapProcess.h"

#ifdef __cplusplus
extern "C"
{
#endif

    // Owned by the host; valid until after the plug-in's destroy() returns.
    typedef struct clap_host
    {
        clap_version_t clap_version;
        void* host_data;
        const char* name;
        const char* vendor;
        const char* url;
        const char* version;
        // [thread-safe] Not before the plug-in's init(); the answer may be null.
        const void*(CLAP_ABI* get_extension)(const struct clap_host* host,
                                             const char* extension_id);
        // [thread-safe] Deactivate and reactivate (possibly later).
        void(CLAP_ABI* request_restart)(const struct clap_host* host);
        // [thread-safe] Activate and process.
        void(CLAP_ABI* request_process)(const struct clap_host* host);
        // [thread-safe] Call the plug-in's on_main_thread on the main thread.
        void(CLAP_ABI* request_callback)(const struct clap_host* host);
    } clap_host_t;

    // Text owned by the plug-in for the module's whole initialised life.
    typedef struct clap_plugin_descriptor
    {
        clap_version_t clap_version;
        const char* id;
        const char* name;
        const char* vendor;
        const char* url;
        const char* manual_url;
        const char* support_url;
        const char* version;
        const char* description;
        const char* const* features; // ends with a null pointer
    } clap_plugin_descriptor_t;

    typedef struct clap_plugin
    {
        const clap_plugin_descriptor_t* desc;
        void* plugin_data;
        bool(CLAP_ABI* init)(const struct clap_plugin* plugin);    // [main-thread]
        void(CLAP_ABI* destroy)(const struct clap_plugin* plugin); // [main-thread & !active]
        bool(CLAP_ABI* activate)(const struct clap_plugin* plugin, double sample_rate,
                                 uint32_t min_frames_count, uint32_t max_frames_count);
        void(CLAP_ABI* deactivate)(const struct clap_plugin* plugin); // [main-thread & active]
        bool(CLAP_ABI* start_processing)(const struct clap_plugin* plugin); // [audio-thread]
        void(CLAP_ABI* stop_processing)(const struct clap_plugin* plugin);  // [audio-thread]
        void(CLAP_ABI* reset)(const struct clap_plugin* plugin);            // [audio-thread]
        clap_process_status(CLAP_ABI* process)(const struct clap_plugin* plugin,
                                               const clap_process_t* process); // [audio-thread]
        const void*(CLAP_ABI* get_extension)(const struct clap_plugin* plugin,
                                             const char* id);             // [thread-safe]
        void(CLAP_ABI* on_main_thread)(const struct clap_plugin* plugin); // [main-thread]
    } clap_plugin_t;

// Feature strings of a descriptor (the ones this project uses).
#define CLAP_PLUGIN_FEATURE_AUDIO_EFFECT "audio-effect"
#define CLAP_PLUGIN_FEATURE_LIMITER "limiter"
#define CLAP_PLUGIN_FEATURE_MONO "mono"

    static const char CLAP_PLUGIN_FACTORY_ID[] = "clap.plugin-factory";

    // [thread-safe] every function.
    typedef struct clap_plugin_factory
    {
        uint32_t(CLAP_ABI* get_plugin_count)(const struct clap_plugin_factory* factory);
        const clap_plugin_descriptor_t*(CLAP_ABI* get_plugin_descriptor)(
            const struct clap_plugin_factory* factory, uint32_t index);
        // Calls no host function.
        const clap_plugin_t*(CLAP_ABI* create_plugin)(const struct clap_plugin_factory* factory,
                                                      const clap_host_t* host,
                                                      const char* plugin_id);
    } clap_plugin_factory_t;

    // The one symbol a module exports, `clap_entry`: a data object, initialised at compile time.
    // init and deinit never run concurrently with any other call into the module; init may come
    // several times before a deinit.
    typedef struct clap_plugin_entry
    {
        clap_version_t clap_version;
        bool(CLAP_ABI* init)(const char* plugin_path);
        void(CLAP_ABI* deinit)(void);
        const void*(CLAP_ABI* get_factory)(const char* factory_id); // [thread-safe]
    } clap_plugin_entry_t;

#ifdef __cplusplus
}
#endif
