/*
 * Declares the function tables through which a plug-in and its host offer each other optional
 * services, with the flags and records those calls exchange. A table found on the plug-in holds
 * calls the host makes; the matching host table mostly carries requests and change notices back.
 * Parameter changes are the exception to direct calls: they travel as events, through process() or
 * the flush() declared here. Layout is a binary contract, so the order and types of struct members
 * and the numeric values of constants have to stay as they are.
 */
#pragma once
// The extensions this project uses, both sides: found by ID text through get_extension; every
// host extension may be absent (null). Structs hold function pointers only; the object is the
// plugin or host argument.
#include "ClapPlugin.h"

#ifdef __cplusplus
extern "C"
{
#endif

    // Being static, each array exists once per source file that includes this header, so IDs have
    // to be compared by their characters and not by address.
    static const char CLAP_EXT_AUDIO_PORTS[] = "clap.audio-ports";
    static const char CLAP_EXT_PARAMS[] = "clap.params";
    static const char CLAP_EXT_STATE[] = "clap.state";
    static const char CLAP_EXT_LATENCY[] = "clap.latency";
    static const char CLAP_EXT_TAIL[] = "clap.tail";
    static const char CLAP_EXT_RENDER[] = "clap.render";
    static const char CLAP_EXT_GUI[] = "clap.gui";
    static const char CLAP_EXT_POSIX_FD_SUPPORT[] = "clap.posix-fd-support";
    static const char CLAP_EXT_TIMER_SUPPORT[] = "clap.timer-support";
    static const char CLAP_EXT_THREAD_CHECK[] = "clap.thread-check";
    static const char CLAP_EXT_LOG[] = "clap.log";
    static const char CLAP_EXT_NOTE_PORTS[] = "clap.note-ports";

    // --- audio-ports
    // ---------------------------------------------------------------------------------
    static const char CLAP_PORT_MONO[] = "mono";
    // Port types are texts too, and are likewise compared by content.
    static const char CLAP_PORT_STEREO[] = "stereo";

    // Bits to be combined in the flags field: a main port that also takes double samples has 1 | 2
    // = 3.
    enum
    {
        CLAP_AUDIO_PORT_IS_MAIN = 1 << 0,
        CLAP_AUDIO_PORT_SUPPORTS_64BITS = 1 << 1,
        CLAP_AUDIO_PORT_PREFERS_64BITS = 1 << 2,
        CLAP_AUDIO_PORT_REQUIRES_COMMON_SAMPLE_SIZE = 1 << 3,
    };

    // The caller provides the storage and the plug-in fills it in. The name is held inside the
    // record, while port_type is just a pointer, so its text has to outlive the call; the
    // constants above do.
    typedef struct clap_audio_port_info
    {
        clap_id id;
        char name[CLAP_NAME_SIZE];
        uint32_t flags;
        uint32_t channel_count;
        const char* port_type;
        clap_id in_place_pair; // CLAP_INVALID_ID when input and output may not share memory
    } clap_audio_port_info_t;

    // Inputs and outputs are numbered separately: an index runs from 0 to one below the count
    // obtained with the same is_input.
    typedef struct clap_plugin_audio_ports
    {
        uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin, bool is_input); // [main-thread]
        bool(CLAP_ABI* get)(const clap_plugin_t* plugin, uint32_t index, bool is_input,
                            clap_audio_port_info_t* info); // [main-thread]
    } clap_plugin_audio_ports_t;

    typedef struct clap_host_audio_ports
    {
        bool(CLAP_ABI* is_rescan_flag_supported)(const clap_host_t* host, uint32_t flag);
        void(CLAP_ABI* rescan)(const clap_host_t* host, uint32_t flags);
    } clap_host_audio_ports_t;

    // --- params: plain values in [min_value, max_value], addressed by id (get_info by index)
    // --------
    typedef uint32_t clap_param_info_flags;
    // The bits add up to one word: the bypass parameter in IPlugCLAPParams.cpp is stepped, bypass,
    // automatable and enum, 1 + 16 + 32 + 65536 = 65585.
    enum
    {
        CLAP_PARAM_IS_STEPPED = 1 << 0,
        CLAP_PARAM_IS_PERIODIC = 1 << 1,
        CLAP_PARAM_IS_HIDDEN = 1 << 2,
        CLAP_PARAM_IS_READONLY = 1 << 3,
        CLAP_PARAM_IS_BYPASS = 1 << 4,
        CLAP_PARAM_IS_AUTOMATABLE = 1 << 5,
        CLAP_PARAM_IS_AUTOMATABLE_PER_NOTE_ID = 1 << 6,
        CLAP_PARAM_IS_AUTOMATABLE_PER_KEY = 1 << 7,
        CLAP_PARAM_IS_AUTOMATABLE_PER_CHANNEL = 1 << 8,
        CLAP_PARAM_IS_AUTOMATABLE_PER_PORT = 1 << 9,
        CLAP_PARAM_IS_MODULATABLE = 1 << 10,
        CLAP_PARAM_IS_MODULATABLE_PER_NOTE_ID = 1 << 11,
        CLAP_PARAM_IS_MODULATABLE_PER_KEY = 1 << 12,
        CLAP_PARAM_IS_MODULATABLE_PER_CHANNEL = 1 << 13,
        CLAP_PARAM_IS_MODULATABLE_PER_PORT = 1 << 14,
        CLAP_PARAM_REQUIRES_PROCESS = 1 << 15,
        // Goes together with the stepped bit, since an enumeration has whole-number values;
        // ParamInfo sets both for lists and switches.
        CLAP_PARAM_IS_ENUM = 1 << 16,
    };

    typedef struct clap_param_info
    {
        // The lasting address of a parameter, used by values, texts and events. The index passed
        // to get_info serves for enumeration.
        clap_id id;
        clap_param_info_flags flags;
        // A plug-in's own pointer, which the host may hand back in events to save a lookup.
        // ParamInfo leaves it null and ApplyEvent finds the parameter by id.
        void* cookie;
        char name[CLAP_NAME_SIZE];
        char module[CLAP_PATH_SIZE];
        double min_value;
        double max_value;
        double default_value;
    } clap_param_info_t;

    // There is no call that sets a value: the host sends value events to process() or flush(), and
    // the plug-in reports its own edits through the output list of the same calls.
    typedef struct clap_plugin_params
    {
        uint32_t(CLAP_ABI* count)(const clap_plugin_t* plugin); // [main-thread]
        bool(CLAP_ABI* get_info)(const clap_plugin_t* plugin, uint32_t param_index,
                                 clap_param_info_t* param_info); // [main-thread]
        bool(CLAP_ABI* get_value)(const clap_plugin_t* plugin, clap_id param_id,
                                  double* out_value); // [main-thread]
        // The capacity counts bytes including the terminator, so 8 leaves room for 7 bytes of
        // text.
        bool(CLAP_ABI* value_to_text)(const clap_plugin_t* plugin, clap_id param_id, double value,
                                      char* out_buffer,
                                      uint32_t out_buffer_capacity); // [main-thread]
        bool(CLAP_ABI* text_to_value)(const clap_plugin_t* plugin, clap_id param_id,
                                      const char* param_value_text,
                                      double* out_value); // [main-thread]
        // [active ? audio-thread : main-thread] Never concurrent with process().
        void(CLAP_ABI* flush)(const clap_plugin_t* plugin, const clap_input_events_t* in,
                              const clap_output_events_t* out);
    } clap_plugin_params_t;

    typedef uint32_t clap_param_rescan_flags;
    // Bits that can be combined: values and texts changed together is 1 | 2 = 3.
    enum
    {
        CLAP_PARAM_RESCAN_VALUES = 1 << 0,
        CLAP_PARAM_RESCAN_TEXT = 1 << 1,
        CLAP_PARAM_RESCAN_INFO = 1 << 2,
        CLAP_PARAM_RESCAN_ALL = 1 << 3,
    };

    typedef uint32_t clap_param_clear_flags;
    // Clearing everything has a bit of its own, 1, and is not the union of the other two, 2 | 4 =
    // 6. A test for one kind has to look at both bits.
    enum
    {
        CLAP_PARAM_CLEAR_ALL = 1 << 0,
        CLAP_PARAM_CLEAR_AUTOMATIONS = 1 << 1,
        CLAP_PARAM_CLEAR_MODULATIONS = 1 << 2,
    };

    typedef struct clap_host_params
    {
        void(CLAP_ABI* rescan)(const clap_host_t* host, clap_param_rescan_flags flags); // [main]
        void(CLAP_ABI* clear)(const clap_host_t* host, clap_id param_id,
                              clap_param_clear_flags flags);    // [main-thread]
        // Asks for a later flush() or process() call; Flush and Process both empty the queue of
        // edits, so either one delivers them.
        void(CLAP_ABI* request_flush)(const clap_host_t* host); // [thread-safe, !audio-thread]
    } clap_host_params_t;

    // --- state and streams: streams may move fewer bytes than asked
    // ----------------------------------
    typedef struct clap_istream
    {
        // Belongs to whoever supplies the stream. The user passes the stream itself to the
        // function and leaves this alone.
        void* ctx;
        // Bytes read; 0 at the end; −1 on error.
        int64_t(CLAP_ABI* read)(const struct clap_istream* stream, void* buffer, uint64_t size);
    } clap_istream_t;

    // A writer loops until all is taken: if 400 of 1000 bytes are accepted, the next call starts
    // at offset 400 and asks for 600.
    typedef struct clap_ostream
    {
        void* ctx;
        // Bytes written; −1 on error.
        int64_t(CLAP_ABI* write)(const struct clap_ostream* stream, const void* buffer,
                                 uint64_t size);
    } clap_ostream_t;

    typedef struct clap_plugin_state
    {
        bool(CLAP_ABI* save)(const clap_plugin_t* plugin, const clap_ostream_t* stream); // [main]
        bool(CLAP_ABI* load)(const clap_plugin_t* plugin, const clap_istream_t* stream); // [main]
    } clap_plugin_state_t;

    // Tells the host that the saved state is out of date, so that it knows to call save again.
    typedef struct clap_host_state
    {
        void(CLAP_ABI* mark_dirty)(const clap_host_t* host); // [main-thread]
    } clap_host_state_t;

    // --- latency: changes only inside activate()
    // ------------------------------------------------------
    typedef struct clap_plugin_latency
    {
        // The delay is counted in sample frames, so its length in seconds depends on the sample
        // rate.
        uint32_t(CLAP_ABI* get)(
            const clap_plugin_t* plugin); // [main-thread & (being-activated | active)]
    } clap_plugin_latency_t;

    typedef struct clap_host_latency
    {
        void(CLAP_ABI* changed)(const clap_host_t* host); // [main-thread & being-activated]
    } clap_host_latency_t;

    // --- tail
    // -----------------------------------------------------------------------------------------
    typedef struct clap_plugin_tail
    {
        // Also counted in frames: how long sound goes on after the input has fallen silent.
        uint32_t(CLAP_ABI* get)(const clap_plugin_t* plugin);
    } clap_plugin_tail_t;

    typedef struct clap_host_tail
    {
        void(CLAP_ABI* changed)(const clap_host_t* host);
    } clap_host_tail_t;

    // --- render
    // ---------------------------------------------------------------------------------------
    typedef int32_t clap_plugin_render_mode;
    enum
    {
        CLAP_RENDER_REALTIME = 0,
        CLAP_RENDER_OFFLINE = 1,
    };

    // A plug-in that must run in real time says so in the first call, which tells the host not to
    // render it offline; set then switches between the two modes.
    typedef struct clap_plugin_render
    {
        bool(CLAP_ABI* has_hard_realtime_requirement)(const clap_plugin_t* plugin);
        bool(CLAP_ABI* set)(const clap_plugin_t* plugin, clap_plugin_render_mode mode);
    } clap_plugin_render_t;

    // --- gui: win32 and x11 sizes are physical pixels
    // --------------------------------------------------
    static const char CLAP_WINDOW_API_WIN32[] = "win32";
    // The same texts name the window system in create() and in clap_window, where they decide
    // which union member is valid.
    static const char CLAP_WINDOW_API_COCOA[] = "cocoa";
    static const char CLAP_WINDOW_API_X11[] = "x11";
    static const char CLAP_WINDOW_API_WAYLAND[] = "wayland";

    // Plain pointers stand in for the native handle types, so this header needs no platform
    // header.
    typedef void* clap_hwnd;
    typedef void* clap_nsview;
    typedef void* clap_uiview;
    typedef unsigned long clap_xwnd; // 8 bytes on Linux, 4 on 64-bit Windows

    typedef struct clap_window
    {
        const char* api;
        // The members share storage and api tells which one was written: for "x11" read x11, for
        // "win32" read win32.
        union
        {
            clap_nsview cocoa;
            clap_uiview uikit;
            clap_xwnd x11;
            clap_hwnd win32;
            void* ptr;
        };
    } clap_window_t;

    // The two ratio numbers matter when preserve_aspect_ratio is set: with 16 and 9, a width of
    // 800 goes with a height of 800 × 9 / 16 = 450.
    typedef struct clap_gui_resize_hints
    {
        bool can_resize_horizontally;
        bool can_resize_vertically;
        bool preserve_aspect_ratio;
        uint32_t aspect_ratio_width;
        uint32_t aspect_ratio_height;
    } clap_gui_resize_hints_t;

    // [main-thread] every function.
    typedef struct clap_plugin_gui
    {
        bool(CLAP_ABI* is_api_supported)(const clap_plugin_t* plugin, const char* api,
                                         bool is_floating);
        // Stores a pointer to a constant API text.
        bool(CLAP_ABI* get_preferred_api)(const clap_plugin_t* plugin, const char** api,
                                          bool* is_floating);
        // Starts the editor's life: sizing, parenting and showing come after it, and destroy ends
        // it. An embedded editor is then given a parent through set_parent, a floating one may get
        // set_transient and a title.
        bool(CLAP_ABI* create)(const clap_plugin_t* plugin, const char* api, bool is_floating);
        void(CLAP_ABI* destroy)(const clap_plugin_t* plugin);
        bool(CLAP_ABI* set_scale)(const clap_plugin_t* plugin, double scale);
        bool(CLAP_ABI* get_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool(CLAP_ABI* can_resize)(const clap_plugin_t* plugin);
        bool(CLAP_ABI* get_resize_hints)(const clap_plugin_t* plugin,
                                         clap_gui_resize_hints_t* hints);
        // Width and height are read and written: the host passes a wished size and receives the
        // nearest one the plug-in can take, which it may then give to set_size.
        bool(CLAP_ABI* adjust_size)(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height);
        bool(CLAP_ABI* set_size)(const clap_plugin_t* plugin, uint32_t width, uint32_t height);
        bool(CLAP_ABI* set_parent)(const clap_plugin_t* plugin, const clap_window_t* window);
        bool(CLAP_ABI* set_transient)(const clap_plugin_t* plugin, const clap_window_t* window);
        void(CLAP_ABI* suggest_title)(const clap_plugin_t* plugin, const char* title);
        bool(CLAP_ABI* show)(const clap_plugin_t* plugin);
        bool(CLAP_ABI* hide)(const clap_plugin_t* plugin);
    } clap_plugin_gui_t;

    typedef struct clap_host_gui
    {
        void(CLAP_ABI* resize_hints_changed)(const clap_host_t* host);
        // True means that the request was accepted, not that the window already has the new size.
        bool(CLAP_ABI* request_resize)(const clap_host_t* host, uint32_t width, uint32_t height);
        bool(CLAP_ABI* request_show)(const clap_host_t* host);
        bool(CLAP_ABI* request_hide)(const clap_host_t* host);
        void(CLAP_ABI* closed)(const clap_host_t* host, bool was_destroyed);
    } clap_host_gui_t;

    // --- posix-fd-support and timer-support: the host's main-thread loop
    // ------------------------------
    typedef uint32_t clap_posix_fd_flags_t;
    // Bits that can be combined, both in what is registered and in what on_fd reports: read and
    // error together are 1 | 4 = 5.
    enum
    {
        CLAP_POSIX_FD_READ = 1 << 0,
        CLAP_POSIX_FD_WRITE = 1 << 1,
        CLAP_POSIX_FD_ERROR = 1 << 2,
    };

    typedef struct clap_plugin_posix_fd_support
    {
        void(CLAP_ABI* on_fd)(const clap_plugin_t* plugin, int fd, clap_posix_fd_flags_t flags);
    } clap_plugin_posix_fd_support_t;

    typedef struct clap_host_posix_fd_support
    {
        bool(CLAP_ABI* register_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
        bool(CLAP_ABI* modify_fd)(const clap_host_t* host, int fd, clap_posix_fd_flags_t flags);
        // Needed before the descriptor is closed, because the system may reuse its number for
        // something unrelated.
        bool(CLAP_ABI* unregister_fd)(const clap_host_t* host, int fd);
    } clap_host_posix_fd_support_t;

    typedef struct clap_plugin_timer_support
    {
        void(CLAP_ABI* on_timer)(const clap_plugin_t* plugin, clap_id timer_id);
    } clap_plugin_timer_support_t;

    // The host picks the ID and writes it through timer_id. on_timer receives the same ID, which
    // is how a plug-in with several timers tells them apart, and unregister_timer takes it back.
    typedef struct clap_host_timer_support
    {
        bool(CLAP_ABI* register_timer)(const clap_host_t* host, uint32_t period_ms,
                                       clap_id* timer_id);
        bool(CLAP_ABI* unregister_timer)(const clap_host_t* host, clap_id timer_id);
    } clap_host_timer_support_t;

    // --- thread-check and log (host side only)
    // --------------------------------------------------------
    typedef struct clap_host_thread_check
    {
        // These answer about the calling thread, so the question has to be asked on the thread in
        // doubt.
        bool(CLAP_ABI* is_main_thread)(const clap_host_t* host);
        bool(CLAP_ABI* is_audio_thread)(const clap_host_t* host);
    } clap_host_thread_check_t;

    typedef int32_t clap_log_severity;
    // Severity rises from 0 to 4, while 5 and 6 say which side broke the rules. A filter that
    // keeps values of 3 and above therefore keeps those reports as well.
    enum
    {
        CLAP_LOG_DEBUG = 0,
        CLAP_LOG_INFO = 1,
        CLAP_LOG_WARNING = 2,
        CLAP_LOG_ERROR = 3,
        CLAP_LOG_FATAL = 4,
        CLAP_LOG_HOST_MISBEHAVING = 5,
        CLAP_LOG_PLUGIN_MISBEHAVING = 6,
    };

    typedef struct clap_host_log
    {
        void(CLAP_ABI* log)(const clap_host_t* host, clap_log_severity severity, const char* msg);
    } clap_host_log_t;

#ifdef __cplusplus
}
#endif
