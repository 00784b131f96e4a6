/*
 * Takes one CLAP plug-in instance through its life and wraps its parameter and state calls. Create
 * makes the instance and passes it to Adopt, which runs init; both end in a wrapper whose
 * destructor unwinds whatever is still running. The active and processing flags record how far
 * activation got, so Deactivate undoes just that much. Process and Flush share the two event
 * lists: the input list is used up by the call, and the output list is emptied before it.
 */
#include "ClapPlugin.h"

#include "ClapModule.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace claphost
{
namespace
{
// The read position lives here between calls, because the plug-in may fetch its state in many
// small reads.
struct ReadSource
{
    const std::vector<std::uint8_t>* bytes;
    std::size_t position;
    std::size_t piece;
};

struct WriteSink
{
    std::vector<std::uint8_t>* bytes;
    std::size_t piece;
};
} // namespace

std::unique_ptr<ClapPlugin> ClapPlugin::Create(std::shared_ptr<ClapModule> module, const char* id,
                                               std::string& error, ClapHost::Offer offer)
{
    // The host must exist before create_plugin, which receives its raw pointer.
    auto host = std::make_unique<ClapHost>(offer);
    const clap_plugin_t* made =
        module->Factory().create_plugin(&module->Factory(), host->Raw(), id);
    if (made == nullptr)
    {
        error = "create_plugin failed";
        return nullptr;
    }
    // Adopt destroys the instance itself when init fails, so nothing is left to clean up here.
    std::unique_ptr<ClapPlugin> wrapped = Adopt(made, *host, error);
    if (wrapped)
    {
        wrapped->module = std::move(module);
        wrapped->ownHost = std::move(host);
    }
    return wrapped;
}

std::unique_ptr<ClapPlugin> ClapPlugin::Adopt(const clap_plugin_t* plugin, ClapHost& host,
                                              std::string& error)
{
    std::unique_ptr<ClapPlugin> wrapped(new ClapPlugin());
    wrapped->plugin = plugin;
    wrapped->host = &host;
    if (!plugin->init(plugin))
    {
        error = "init failed";
        plugin->destroy(plugin);
        // With a null plugin the wrapper's destructor returns early instead of destroying the
        // instance a second time.
        wrapped->plugin = nullptr;
        return nullptr;
    }
    host.SetPlugin(plugin);
    return wrapped;
}

ClapPlugin::~ClapPlugin()
{
    if (plugin == nullptr)
        return;
    Deactivate();
    host->SetPlugin(nullptr);
    plugin->destroy(plugin);
}

bool ClapPlugin::Activate(double sampleRate, std::uint32_t minFrames, std::uint32_t maxFrames)
{
    Deactivate();
    if (!plugin->activate(plugin, sampleRate, minFrames, maxFrames))
        return false;
    // Set before start_processing: if that fails, Activate returns false but the next Deactivate
    // still calls deactivate.
    active = true;
    host->BeginAudioThread();
    processing = plugin->start_processing(plugin);
    host->EndAudioThread();
    return processing;
}

void ClapPlugin::Deactivate()
{
    // CLAP wants stop_processing before deactivate. The flags are tested separately because an
    // instance can be active without processing.
    if (processing)
    {
        host->BeginAudioThread();
        plugin->stop_processing(plugin);
        host->EndAudioThread();
        processing = false;
    }
    if (active)
    {
        plugin->deactivate(plugin);
        active = false;
    }
}

template <class Sample>
clap_process_status ClapPlugin::Process(const Sample* in, Sample* out, std::uint32_t n)
{
    // CLAP's buffer struct has non-const channel pointers for inputs too, hence the cast.
    Sample* inChannels[1] = {const_cast<Sample*>(in)};
    Sample* outChannels[1] = {out};
    clap_audio_buffer_t inBuffer{};
    clap_audio_buffer_t outBuffer{};
    if constexpr (std::is_same_v<Sample, float>)
    {
        inBuffer.data32 = inChannels;
        outBuffer.data32 = outChannels;
    }
    else
    {
        inBuffer.data64 = inChannels;
        outBuffer.data64 = outChannels;
    }
    // A null in still passes one input port, but with zero channels.
    inBuffer.channel_count = in != nullptr ? 1 : 0;
    outBuffer.channel_count = 1;
    outBuffer.constant_mask = ~0ull; // the plug-in must write its own
    clap_process_t process{};
    process.steady_time = steadyTime;
    process.frames_count = n;
    process.audio_inputs = &inBuffer;
    process.audio_outputs = &outBuffer;
    process.audio_inputs_count = 1;
    process.audio_outputs_count = 1;
    process.in_events = input.Raw();
    process.out_events = output.Raw();
    output.Clear();
    host->BeginAudioThread();
    const clap_process_status status = plugin->process(plugin, &process);
    host->EndAudioThread();
    input.Clear();
    // Counts frames over the wrapper's whole life, and reactivating does not reset it: with blocks
    // of 512 the plug-in sees 0, 512, 1024.
    steadyTime += n;
    return status;
}

clap_process_status ClapPlugin::Process32(const float* in, float* out, std::uint32_t n)
{
    return Process(in, out, n);
}

clap_process_status ClapPlugin::Process64(const double* in, double* out, std::uint32_t n)
{
    return Process(in, out, n);
}

void ClapPlugin::Flush()
{
    output.Clear();
    // CLAP puts flush on the audio thread while the plug-in is active and on the main thread
    // otherwise.
    if (active)
        host->BeginAudioThread();
    Params()->flush(plugin, input.Raw(), output.Raw());
    host->EndAudioThread();
    input.Clear();
}

std::vector<clap_param_info_t> ClapPlugin::ParamInfos() const
{
    std::vector<clap_param_info_t> infos;
    const clap_plugin_params_t* params = Params();
    const std::uint32_t count = params->count(plugin);
    for (std::uint32_t i = 0; i < count; ++i)
    {
        clap_param_info_t info;
        // A field that get_info leaves unwritten reaches the caller as 0xA5 bytes, not as a
        // plausible zero.
        std::memset(&info, 0xA5, sizeof info);
        if (params->get_info(plugin, i, &info))
            infos.push_back(info);
    }
    return infos;
}

double ClapPlugin::Value(clap_id id) const
{
    // Returned unchanged if get_value writes nothing, since its result is not checked.
    double value = -12345.0;
    Params()->get_value(plugin, id, &value);
    return value;
}

std::string ClapPlugin::Text(clap_id id, double value) const
{
    char text[CLAP_NAME_SIZE] = {};
    if (!Params()->value_to_text(plugin, id, value, text, sizeof text))
        return "<none>";
    return text;
}

bool ClapPlugin::SaveState(std::vector<std::uint8_t>& bytes, std::size_t piece) const
{
    bytes.clear();
    WriteSink sink{&bytes, piece};
    clap_ostream_t stream{};
    stream.ctx = &sink;
    stream.write = [](const clap_ostream_t* s, const void* data, uint64_t size) -> int64_t
    {
        auto* target = static_cast<WriteSink*>(s->ctx);
        // A short write is legal in CLAP, and the plug-in must offer the rest again: with piece
        // 1000, 2500 bytes go in as 1000, 1000 and 500.
        const auto n = static_cast<std::size_t>(std::min<uint64_t>(size, target->piece));
        const auto* from = static_cast<const std::uint8_t*>(data);
        target->bytes->insert(target->bytes->end(), from, from + n);
        return static_cast<int64_t>(n);
    };
    const auto* state = Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    return state->save(plugin, &stream);
}

bool ClapPlugin::LoadState(const std::vector<std::uint8_t>& bytes, std::size_t piece) const
{
    ReadSource source{&bytes, 0, piece};
    clap_istream_t stream{};
    stream.ctx = &source;
    stream.read = [](const clap_istream_t* s, void* data, uint64_t size) -> int64_t
    {
        auto* from = static_cast<ReadSource*>(s->ctx);
        const std::size_t left = from->bytes->size() - from->position;
        // Ten bytes with piece 4 are read as 4, 4 and 2; the next read returns 0, which means end
        // of stream.
        const auto n = static_cast<std::size_t>(std::min<uint64_t>({size, from->piece, left}));
        if (n > 0)
            std::memcpy(data, from->bytes->data() + from->position, n);
        from->position += n;
        return static_cast<int64_t>(n);
    };
    const auto* state = Ext<clap_plugin_state_t>(CLAP_EXT_STATE);
    return state->load(plugin, &stream);
}
} // namespace claphost
