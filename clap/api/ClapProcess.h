#pragma once
// One process call: audio buffers per port, the block's events and the status it answers.
#include "ClapEvents.h"

#ifdef __cplusplus
extern "C"
{
#endif

    typedef int32_t clap_process_status;
    enum
    {
        CLAP_PROCESS_ERROR = 0, // the host discards the output
        CLAP_PROCESS_CONTINUE = 1,
        CLAP_PROCESS_CONTINUE_IF_NOT_QUIET = 2,
        CLAP_PROCESS_TAIL = 3,
        CLAP_PROCESS_SLEEP = 4,
    };

    // One port's channels: exactly one of data32 and data64 is set, one pointer per channel.
    typedef struct clap_audio_buffer
    {
        float** data32;
        double** data64;
        uint32_t channel_count;
        uint32_t latency;
        uint64_t constant_mask; // bit c: channel c holds one value throughout (a hint)
    } clap_audio_buffer_t;

    // Every pointer here is valid only until process() returns.
    typedef struct clap_process
    {
        int64_t steady_time; // −1 when unknown
        uint32_t frames_count;
        const clap_event_transport_t* transport; // null for a free-running host
        const clap_audio_buffer_t* audio_inputs;
        clap_audio_buffer_t* audio_outputs;
        uint32_t audio_inputs_count;
        uint32_t audio_outputs_count;
        const clap_input_events_t* in_events;
        const clap_output_events_t* out_events;
    } clap_process_t;

#ifdef __cplusplus
}
#endif
