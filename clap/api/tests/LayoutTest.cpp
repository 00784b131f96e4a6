// The interface layer against the published CLAP 1.2 binary interface: every struct's size,
// alignment and member offsets, the constants and the ID texts. The layout is checked at compile
// time on each target (Linux and 64-bit Windows lay these structs out alike; clap_xwnd is the
// one type whose width differs).
#include "clap/api/ClapExtensions.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>

// The function is defined in HeadersInC.c. C linkage keeps its name unmangled here, so the call
// below links to the C object.
extern "C" size_t clap_c_size_of_event_param_value(void);

// Two compile-time checks per struct. The last assertion has no semicolon, so each use supplies
// it, and #type puts the struct's name into the compiler's message.
#define LAYOUT(type, size, align)                                                                  \
    static_assert(sizeof(type) == (size), #type " size");                                          \
    static_assert(alignof(type) == (align), #type " alignment")
// A struct's first member gets no line of its own: in a standard-layout type it sits at offset 0.
// Swapping two members of equal width keeps the size, so only these offsets catch a changed order.
#define AT(type, member, offset)                                                                   \
    static_assert(offsetof(type, member) == (offset), #type "." #member)

namespace
{
LAYOUT(clap_version_t, 12, 4);
AT(clap_version_t, minor, 4);
AT(clap_version_t, revision, 8);

// The 12-byte version is followed by 4 bytes of padding, because pointers need 8-byte alignment.
// The three function pointers then run from 16 to 40.
LAYOUT(clap_plugin_entry_t, 40, 8);
AT(clap_plugin_entry_t, init, 16);
AT(clap_plugin_entry_t, deinit, 24);
AT(clap_plugin_entry_t, get_factory, 32);

LAYOUT(clap_plugin_factory_t, 24, 8);
AT(clap_plugin_factory_t, get_plugin_descriptor, 8);
AT(clap_plugin_factory_t, create_plugin, 16);

// Same start as the entry: version, padding, then nine pointers from 16, and 16 + 9 * 8 = 88.
LAYOUT(clap_plugin_descriptor_t, 88, 8);
AT(clap_plugin_descriptor_t, id, 16);
AT(clap_plugin_descriptor_t, name, 24);
AT(clap_plugin_descriptor_t, vendor, 32);
AT(clap_plugin_descriptor_t, url, 40);
AT(clap_plugin_descriptor_t, manual_url, 48);
AT(clap_plugin_descriptor_t, support_url, 56);
AT(clap_plugin_descriptor_t, version, 64);
AT(clap_plugin_descriptor_t, description, 72);
AT(clap_plugin_descriptor_t, features, 80);

// Also nine pointers after the version, hence the descriptor's size. The size can't tell the two
// structs apart, but the offsets by name can.
LAYOUT(clap_host_t, 88, 8);
AT(clap_host_t, host_data, 16);
AT(clap_host_t, name, 24);
AT(clap_host_t, vendor, 32);
AT(clap_host_t, url, 40);
AT(clap_host_t, version, 48);
AT(clap_host_t, get_extension, 56);
AT(clap_host_t, request_restart, 64);
AT(clap_host_t, request_process, 72);
AT(clap_host_t, request_callback, 80);

// Twelve pointers without a gap, 12 * 8 = 96. A host calls through these slots by position, so a
// function inserted in the middle would shift each later one and send calls to the wrong function.
LAYOUT(clap_plugin_t, 96, 8);
AT(clap_plugin_t, plugin_data, 8);
AT(clap_plugin_t, init, 16);
AT(clap_plugin_t, destroy, 24);
AT(clap_plugin_t, activate, 32);
AT(clap_plugin_t, deactivate, 40);
AT(clap_plugin_t, start_processing, 48);
AT(clap_plugin_t, stop_processing, 56);
AT(clap_plugin_t, reset, 64);
AT(clap_plugin_t, process, 72);
AT(clap_plugin_t, get_extension, 80);
AT(clap_plugin_t, on_main_thread, 88);

// frames_count ends at 12, and 4 bytes of padding bring transport to 16. The two 32-bit counts at
// 40 and 44 share one 8-byte slot, so in_events follows at 48 without a gap.
LAYOUT(clap_process_t, 64, 8);
AT(clap_process_t, frames_count, 8);
AT(clap_process_t, transport, 16);
AT(clap_process_t, audio_inputs, 24);
AT(clap_process_t, audio_outputs, 32);
AT(clap_process_t, audio_inputs_count, 40);
AT(clap_process_t, audio_outputs_count, 44);
AT(clap_process_t, in_events, 48);
AT(clap_process_t, out_events, 56);

// Two pointers, two 32-bit fields and the 64-bit mask fill 32 bytes exactly. Hosts pass these as
// an array, so the size is also the step from one port to the next.
LAYOUT(clap_audio_buffer_t, 32, 8);
AT(clap_audio_buffer_t, data64, 8);
AT(clap_audio_buffer_t, channel_count, 16);
AT(clap_audio_buffer_t, latency, 20);
AT(clap_audio_buffer_t, constant_mask, 24);

// space_id and type are two bytes each and together fill 8 to 12, so the header has no padding.
// Each event struct below starts with these 16 bytes.
LAYOUT(clap_event_header_t, 16, 4);
AT(clap_event_header_t, time, 4);
AT(clap_event_header_t, space_id, 8);
AT(clap_event_header_t, type, 10);
AT(clap_event_header_t, flags, 12);

// There are two gaps: 4 bytes after param_id, so that the cookie pointer starts at 24, and 6 bytes
// after the 16-bit key, which ends at 42, so that the double starts at 48.
LAYOUT(clap_event_param_value_t, 56, 8);
AT(clap_event_param_value_t, param_id, 16);
AT(clap_event_param_value_t, cookie, 24);
AT(clap_event_param_value_t, note_id, 32);
AT(clap_event_param_value_t, port_index, 36);
AT(clap_event_param_value_t, channel, 38);
AT(clap_event_param_value_t, key, 40);
AT(clap_event_param_value_t, value, 48);
// amount lies where value does and the sizes match, so only the type in the header tells a
// modulation from a value.
LAYOUT(clap_event_param_mod_t, 56, 8);
AT(clap_event_param_mod_t, amount, 48);
// Header plus one 32-bit id. With no 8-byte member the alignment stays 4, and the size isn't
// rounded up to 24.
LAYOUT(clap_event_param_gesture_t, 20, 4);
AT(clap_event_param_gesture_t, param_id, 16);

// After flags come 4 bytes of padding, then nine 8-byte members from 24 to 96. bar_number and the
// two 16-bit time signature fields fill the last 8 bytes.
LAYOUT(clap_event_transport_t, 104, 8);
AT(clap_event_transport_t, flags, 16);
AT(clap_event_transport_t, song_pos_beats, 24);
AT(clap_event_transport_t, song_pos_seconds, 32);
AT(clap_event_transport_t, tempo, 40);
AT(clap_event_transport_t, tempo_inc, 48);
AT(clap_event_transport_t, loop_start_beats, 56);
AT(clap_event_transport_t, loop_end_beats, 64);
AT(clap_event_transport_t, loop_start_seconds, 72);
AT(clap_event_transport_t, loop_end_seconds, 80);
AT(clap_event_transport_t, bar_start, 88);
AT(clap_event_transport_t, bar_number, 96);
AT(clap_event_transport_t, tsig_num, 100);
AT(clap_event_transport_t, tsig_denom, 102);

// As in the parameter events, the 16-bit key (24 to 26) leaves a 6-byte gap before the double.
LAYOUT(clap_event_note_t, 40, 8);
AT(clap_event_note_t, note_id, 16);
AT(clap_event_note_t, port_index, 20);
AT(clap_event_note_t, channel, 22);
AT(clap_event_note_t, key, 24);
AT(clap_event_note_t, velocity, 32);
// The three MIDI bytes end at 21, and the 4-byte alignment rounds the size up to 24.
LAYOUT(clap_event_midi_t, 24, 4);
AT(clap_event_midi_t, port_index, 16);
AT(clap_event_midi_t, data, 18);

// In the event lists and streams a context pointer comes first, so the first function sits at 8.
LAYOUT(clap_input_events_t, 24, 8);
AT(clap_input_events_t, size, 8);
AT(clap_input_events_t, get, 16);
LAYOUT(clap_output_events_t, 16, 8);
AT(clap_output_events_t, try_push, 8);
LAYOUT(clap_istream_t, 16, 8);
AT(clap_istream_t, read, 8);
LAYOUT(clap_ostream_t, 16, 8);
AT(clap_ostream_t, write, 8);

// The name array is part of the layout: 4 + CLAP_NAME_SIZE (256) = 260 for flags. Padding follows
// channel_count, and again in_place_pair at the end, which takes the size from 284 to 288.
LAYOUT(clap_audio_port_info_t, 288, 8);
AT(clap_audio_port_info_t, name, 4);
AT(clap_audio_port_info_t, flags, 260);
AT(clap_audio_port_info_t, channel_count, 264);
AT(clap_audio_port_info_t, port_type, 272);
AT(clap_audio_port_info_t, in_place_pair, 280);
LAYOUT(clap_plugin_audio_ports_t, 16, 8);
AT(clap_plugin_audio_ports_t, get, 8);
LAYOUT(clap_host_audio_ports_t, 16, 8);
AT(clap_host_audio_ports_t, rescan, 8);

// Both text arrays lie inside the struct: the name runs from 16 to 272 and the module path, 1024
// bytes, to 1296. Three doubles complete 1320, the size the C build asserts too.
LAYOUT(clap_param_info_t, 1320, 8);
AT(clap_param_info_t, flags, 4);
AT(clap_param_info_t, cookie, 8);
AT(clap_param_info_t, name, 16);
AT(clap_param_info_t, module, 272);
AT(clap_param_info_t, min_value, 1296);
AT(clap_param_info_t, max_value, 1304);
AT(clap_param_info_t, default_value, 1312);
LAYOUT(clap_plugin_params_t, 48, 8);
AT(clap_plugin_params_t, get_info, 8);
AT(clap_plugin_params_t, get_value, 16);
AT(clap_plugin_params_t, value_to_text, 24);
AT(clap_plugin_params_t, text_to_value, 32);
AT(clap_plugin_params_t, flush, 40);
LAYOUT(clap_host_params_t, 24, 8);
AT(clap_host_params_t, clear, 8);
AT(clap_host_params_t, request_flush, 16);

LAYOUT(clap_plugin_state_t, 16, 8);
AT(clap_plugin_state_t, load, 8);
// A struct with a single function pointer has nothing past offset 0, so its size and alignment say
// it all.
LAYOUT(clap_host_state_t, 8, 8);
LAYOUT(clap_plugin_latency_t, 8, 8);
LAYOUT(clap_host_latency_t, 8, 8);
LAYOUT(clap_plugin_tail_t, 8, 8);
LAYOUT(clap_host_tail_t, 8, 8);
LAYOUT(clap_plugin_render_t, 16, 8);
AT(clap_plugin_render_t, set, 8);

// The four handles are one union, so they share offset 8. Its pointer members keep it 8 bytes wide
// even where clap_xwnd has only 4, so the struct is 16 bytes on both targets.
LAYOUT(clap_window_t, 16, 8);
AT(clap_window_t, cocoa, 8);
AT(clap_window_t, x11, 8);
AT(clap_window_t, win32, 8);
AT(clap_window_t, ptr, 8);
#if defined(_WIN32)
static_assert(sizeof(clap_xwnd) == 4, "unsigned long is 4 bytes on 64-bit Windows");
#else
static_assert(sizeof(clap_xwnd) == 8, "unsigned long is 8 bytes on 64-bit Linux");
#endif
// Three one-byte bools and a byte of padding fill the first 4 bytes. A 4-byte bool would move
// aspect_ratio_width to 12.
LAYOUT(clap_gui_resize_hints_t, 12, 4);
AT(clap_gui_resize_hints_t, can_resize_vertically, 1);
AT(clap_gui_resize_hints_t, preserve_aspect_ratio, 2);
AT(clap_gui_resize_hints_t, aspect_ratio_width, 4);
AT(clap_gui_resize_hints_t, aspect_ratio_height, 8);
// Fifteen function pointers, 15 * 8 = 120. The first, at offset 0, is the one before
// get_preferred_api.
LAYOUT(clap_plugin_gui_t, 120, 8);
AT(clap_plugin_gui_t, get_preferred_api, 8);
AT(clap_plugin_gui_t, create, 16);
AT(clap_plugin_gui_t, destroy, 24);
AT(clap_plugin_gui_t, set_scale, 32);
AT(clap_plugin_gui_t, get_size, 40);
AT(clap_plugin_gui_t, can_resize, 48);
AT(clap_plugin_gui_t, get_resize_hints, 56);
AT(clap_plugin_gui_t, adjust_size, 64);
AT(clap_plugin_gui_t, set_size, 72);
AT(clap_plugin_gui_t, set_parent, 80);
AT(clap_plugin_gui_t, set_transient, 88);
AT(clap_plugin_gui_t, suggest_title, 96);
AT(clap_plugin_gui_t, show, 104);
AT(clap_plugin_gui_t, hide, 112);
LAYOUT(clap_host_gui_t, 40, 8);
AT(clap_host_gui_t, request_resize, 8);
AT(clap_host_gui_t, request_show, 16);
AT(clap_host_gui_t, request_hide, 24);
AT(clap_host_gui_t, closed, 32);

LAYOUT(clap_plugin_posix_fd_support_t, 8, 8);
LAYOUT(clap_host_posix_fd_support_t, 24, 8);
AT(clap_host_posix_fd_support_t, modify_fd, 8);
AT(clap_host_posix_fd_support_t, unregister_fd, 16);
LAYOUT(clap_plugin_timer_support_t, 8, 8);
LAYOUT(clap_host_timer_support_t, 16, 8);
AT(clap_host_timer_support_t, unregister_timer, 8);
LAYOUT(clap_host_thread_check_t, 16, 8);
AT(clap_host_thread_check_t, is_audio_thread, 8);
LAYOUT(clap_host_log_t, 8, 8);

// The enumerators are declared apart from these typedefs, and the width a compiler picks for an
// enum isn't fixed. The typedefs set the width that crosses the interface.
static_assert(sizeof(clap_id) == 4 && sizeof(clap_process_status) == 4 &&
                  sizeof(clap_param_info_flags) == 4 && sizeof(clap_posix_fd_flags_t) == 4 &&
                  sizeof(clap_log_severity) == 4 && sizeof(clap_plugin_render_mode) == 4,
              "the typedef'd integers");
static_assert(sizeof(bool) == 1, "bool is one byte in every field and argument");
} // namespace

// A static_assert can't see what another translation unit computed, so this comparison has to wait
// until run time. The struct chosen mixes a pointer, 16-bit fields and a double, where differing
// alignment rules would show.
TEST(ClapLayout, CBuildAgreesWithCpp)
{
    EXPECT_EQ(clap_c_size_of_event_param_value(), sizeof(clap_event_param_value_t));
}

TEST(ClapConstants, Values)
{
    struct Case
    {
        const char* name;
        long long value;
        long long expected;
    };
    // long long holds each value without wrapping: CLAP_INVALID_ID must be the unsigned
    // 4294967295, and a signed −1 would fail. The beat-time factor, 2 to the power 31, is already
    // one past the largest 32-bit int.
    const Case cases[] = {
        {"CLAP_INVALID_ID", CLAP_INVALID_ID, 0xFFFFFFFFLL},
        {"CLAP_NAME_SIZE", CLAP_NAME_SIZE, 256},
        {"CLAP_PATH_SIZE", CLAP_PATH_SIZE, 1024},
        {"CLAP_BEATTIME_FACTOR", CLAP_BEATTIME_FACTOR, 2147483648LL},
        {"CLAP_PROCESS_ERROR", CLAP_PROCESS_ERROR, 0},
        {"CLAP_PROCESS_CONTINUE", CLAP_PROCESS_CONTINUE, 1},
        {"CLAP_PROCESS_SLEEP", CLAP_PROCESS_SLEEP, 4},
        {"CLAP_EVENT_PARAM_VALUE", CLAP_EVENT_PARAM_VALUE, 5},
        {"CLAP_EVENT_PARAM_MOD", CLAP_EVENT_PARAM_MOD, 6},
        {"CLAP_EVENT_PARAM_GESTURE_BEGIN", CLAP_EVENT_PARAM_GESTURE_BEGIN, 7},
        {"CLAP_EVENT_PARAM_GESTURE_END", CLAP_EVENT_PARAM_GESTURE_END, 8},
        {"CLAP_EVENT_TRANSPORT", CLAP_EVENT_TRANSPORT, 9},
        {"CLAP_EVENT_MIDI2", CLAP_EVENT_MIDI2, 12},
        {"CLAP_EVENT_DONT_RECORD", CLAP_EVENT_DONT_RECORD, 2},
        {"CLAP_AUDIO_PORT_IS_MAIN", CLAP_AUDIO_PORT_IS_MAIN, 1},
        {"CLAP_AUDIO_PORT_SUPPORTS_64BITS", CLAP_AUDIO_PORT_SUPPORTS_64BITS, 2},
        {"CLAP_PARAM_IS_STEPPED", CLAP_PARAM_IS_STEPPED, 1},
        {"CLAP_PARAM_IS_READONLY", CLAP_PARAM_IS_READONLY, 8},
        {"CLAP_PARAM_IS_BYPASS", CLAP_PARAM_IS_BYPASS, 16},
        {"CLAP_PARAM_IS_AUTOMATABLE", CLAP_PARAM_IS_AUTOMATABLE, 32},
        {"CLAP_PARAM_IS_MODULATABLE", CLAP_PARAM_IS_MODULATABLE, 1024},
        {"CLAP_PARAM_REQUIRES_PROCESS", CLAP_PARAM_REQUIRES_PROCESS, 32768},
        {"CLAP_PARAM_IS_ENUM", CLAP_PARAM_IS_ENUM, 65536},
        {"CLAP_PARAM_RESCAN_VALUES", CLAP_PARAM_RESCAN_VALUES, 1},
        {"CLAP_PARAM_RESCAN_ALL", CLAP_PARAM_RESCAN_ALL, 8},
        {"CLAP_PARAM_CLEAR_MODULATIONS", CLAP_PARAM_CLEAR_MODULATIONS, 4},
        {"CLAP_POSIX_FD_ERROR", CLAP_POSIX_FD_ERROR, 4},
        {"CLAP_LOG_HOST_MISBEHAVING", CLAP_LOG_HOST_MISBEHAVING, 5},
        {"CLAP_RENDER_OFFLINE", CLAP_RENDER_OFFLINE, 1},
        {"CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL", CLAP_TRANSPORT_IS_WITHIN_PRE_ROLL, 128},
    };
    // EXPECT rather than ASSERT, so one run reports all the wrong constants, each by name.
    for (const Case& c : cases)
        EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST(ClapConstants, IdTexts)
{
    struct Case
    {
        const char* text;
        const char* expected;
    };
    // Host and plug-in find each other's factories and extensions by comparing these texts, so one
    // changed character makes a feature vanish without a compile error.
    const Case cases[] = {
        {CLAP_PLUGIN_FACTORY_ID, "clap.plugin-factory"},
        {CLAP_EXT_AUDIO_PORTS, "clap.audio-ports"},
        {CLAP_EXT_PARAMS, "clap.params"},
        {CLAP_EXT_STATE, "clap.state"},
        {CLAP_EXT_LATENCY, "clap.latency"},
        {CLAP_EXT_TAIL, "clap.tail"},
        {CLAP_EXT_RENDER, "clap.render"},
        {CLAP_EXT_GUI, "clap.gui"},
        {CLAP_EXT_POSIX_FD_SUPPORT, "clap.posix-fd-support"},
        {CLAP_EXT_TIMER_SUPPORT, "clap.timer-support"},
        {CLAP_EXT_THREAD_CHECK, "clap.thread-check"},
        {CLAP_EXT_LOG, "clap.log"},
        {CLAP_EXT_NOTE_PORTS, "clap.note-ports"},
        {CLAP_WINDOW_API_WIN32, "win32"},
        {CLAP_WINDOW_API_X11, "x11"},
        {CLAP_PORT_MONO, "mono"},
        {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, "audio-effect"},
        {CLAP_PLUGIN_FEATURE_LIMITER, "limiter"},
        {CLAP_PLUGIN_FEATURE_MONO, "mono"},
    };
    // Compares characters, not addresses: equal literals needn't share storage.
    for (const Case& c : cases)
        EXPECT_STREQ(c.text, c.expected);
}

TEST(ClapVersion, CompatibleFromMajorOne)
{
    struct Case
    {
        clap_version_t version;
        bool compatible;
    };
    // Only the major number decides, and it has no upper bound: 0.9.9 is refused, while 1.0.0,
    // 1.99.0 and 2.0.0 pass.
    const Case cases[] = {
        {{0, 9, 9}, false}, {{1, 0, 0}, true}, {{1, 2, 10}, true},
        {{1, 99, 0}, true}, {{2, 0, 0}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(clap_version_is_compatible(c.version), c.compatible)
            << c.version.major << "." << c.version.minor << "." << c.version.revision;
    // The headers must announce 1.2. The revision isn't compared, so it can change without
    // touching this test.
    const clap_version_t built = CLAP_VERSION_INIT;
    EXPECT_EQ(built.major, 1u);
    EXPECT_EQ(built.minor, 2u);
}
