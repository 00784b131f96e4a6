/*
 * Runs the limiter as an LV2 host would: lilv finds and loads the bundle, while the code here
 * supplies the URID map, the options, the port buffers and the state callbacks. Instances borrow
 * the host's plug-in pointer and map, so the host has to outlive them. Control ports stay tied to
 * one float each, whereas the audio ports are pointed at the caller's buffers block by block.
 * State is saved to and restored from memory, with the same URID numbering on both sides.
 */
#include "LilvHost.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/state/state.h>

LilvHost::LilvHost()
{
    // Only the build tree's bundle and the LV2 schema bundles installed on the system.
    setenv("LV2_PATH", ZARVO_LV2_PATH ":/usr/lib/lv2", 1);
    map.handle = this;
    map.map = &MapUri;
    world = lilv_world_new();
    lilv_world_load_all(world);
    LilvNode* uri = lilv_new_uri(world, "urn:vostrel:zarvolimiter");
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uri);
    // The node is only the search key; the plug-in found belongs to the world and goes with it.
    lilv_node_free(uri);
    EXPECT_NE(plugin, nullptr) << "the bundle is not on LV2_PATH";
}

LilvHost::~LilvHost()
{
    lilv_world_free(world);
}

LV2_URID LilvHost::MapUri(LV2_URID_Map_Handle handle, const char* uri)
{
    auto& host = *static_cast<LilvHost*>(handle);
    const auto found = host.urids.find(uri);
    if (found != host.urids.end())
        return found->second;
    // Appending before taking the size makes the first URID 1, stored at uris[0], because LV2
    // reserves 0 for "no URID".
    host.uris.emplace_back(uri);
    const auto id = static_cast<LV2_URID>(host.uris.size());
    host.urids.emplace(uri, id);
    return id;
}

LV2_URID LilvHost::Urid(const char* uri)
{
    return MapUri(this, uri);
}

const char* LilvHost::Unmap(LV2_URID urid) const
{
    // The lower bound also keeps 0 from wrapping round in urid - 1.
    return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
}

std::uint32_t LilvHost::Port(const char* symbol) const
{
    LilvNode* node = lilv_new_string(world, symbol);
    const LilvPort* port = lilv_plugin_get_port_by_symbol(plugin, node);
    lilv_node_free(node);
    EXPECT_NE(port, nullptr) << symbol;
    // The expectation doesn't stop the test, so an unknown symbol carries on with index 0.
    return port != nullptr ? lilv_port_get_index(plugin, port) : 0;
}

LilvHost::Instance::Instance(LilvHost& host, double rate, int maxBlock, bool withMap)
    : owner(host), largestBlock(maxBlock)
{
    if (host.plugin == nullptr)
        return;
    // The second entry stays zeroed and ends the list. The value is passed by address, hence a
    // member and not the constructor's parameter.
    options[0] = {LV2_OPTIONS_INSTANCE,
                  0,
                  host.Urid(LV2_BUF_SIZE__maxBlockLength),
                  sizeof(std::int32_t),
                  host.Urid(LV2_ATOM__Int),
                  &largestBlock};
    mapFeature = {LV2_URID__map, &host.map};
    optionsFeature = {LV2_OPTIONS__options, options};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, nullptr};
    const LV2_Feature* none[] = {nullptr};
    instance = lilv_plugin_instantiate(host.plugin, rate, withMap ? features : none);
    if (instance == nullptr)
        return;
    const std::uint32_t count = lilv_plugin_get_num_ports(host.plugin);
    // Sized once, before connecting: the plug-in holds the addresses of these elements, so a later
    // resize would leave it with dangling pointers.
    controls.assign(count, 0.0f);
    std::vector<float> defaults(count, 0.0f);
    lilv_plugin_get_port_ranges_float(host.plugin, nullptr, nullptr, defaults.data());
    for (std::uint32_t i = 0; i < count; ++i)
    {
        // lilv reports NaN for a port that has no default.
        controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
        lilv_instance_connect_port(instance, i, &controls[i]);
    }
    lilv_instance_activate(instance);
}

LilvHost::Instance::~Instance()
{
    if (instance != nullptr)
    {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
}

float& LilvHost::Instance::Control(const char* symbol)
{
    // This is the connected float itself: a value written here is seen by the next run, and an
    // output port reads as the last run left it.
    return controls[owner.Port(symbol)];
}

void LilvHost::Instance::Reactivate()
{
    lilv_instance_deactivate(instance);
    lilv_instance_activate(instance);
}

void LilvHost::Instance::Render(const float* input, float* output, std::size_t frames,
                                std::size_t block)
{
    // The last block may be shorter: 24000 frames in blocks of 512 make 46 full ones and one of
    // 448. Zero frames run nothing; block must be above zero or the loop never ends.
    for (std::size_t offset = 0; offset < frames; offset += block)
    {
        const std::size_t n = std::min(block, frames - offset);
        lilv_instance_connect_port(instance, 0, const_cast<float*>(input + offset));
        lilv_instance_connect_port(instance, 1, output + offset);
        lilv_instance_run(instance, static_cast<std::uint32_t>(n));
    }
}

namespace
{
struct BlobStore
{
    std::vector<std::uint8_t> bytes;
    LV2_URID key = 0;
    LV2_URID type = 0;
    std::uint32_t flags = 0;
};

LV2_State_Status Store(LV2_State_Handle handle, std::uint32_t key, const void* value,
                       std::size_t size, std::uint32_t type, std::uint32_t flags)
{
    auto& store = *static_cast<BlobStore*>(handle);
    const auto* bytes = static_cast<const std::uint8_t*>(value);
    // Copied because the value need only last for this call. A second property would replace the
    // first.
    store.bytes.assign(bytes, bytes + size);
    store.key = key;
    store.type = type;
    store.flags = flags;
    return LV2_STATE_SUCCESS;
}

const void* Retrieve(LV2_State_Handle handle, std::uint32_t key, std::size_t* size,
                     std::uint32_t* type, std::uint32_t* flags)
{
    auto& store = *static_cast<BlobStore*>(handle);
    // A null return is how LV2 says the property isn't there.
    if (key != store.key)
        return nullptr;
    *size = store.bytes.size();
    *type = store.type;
    *flags = store.flags;
    return store.bytes.data();
}

const LV2_State_Interface* StateInterface(LilvInstance* instance)
{
    return static_cast<const LV2_State_Interface*>(
        lilv_instance_get_extension_data(instance, LV2_STATE__interface));
}
} // namespace

std::vector<std::uint8_t> LilvHost::Instance::SaveBlob()
{
    const LV2_State_Interface* state = StateInterface(instance);
    BlobStore store;
    EXPECT_EQ(state->save(lilv_instance_get_handle(instance), &Store, &store, 0, nullptr),
              LV2_STATE_SUCCESS);
    EXPECT_STREQ(owner.Unmap(store.key), "urn:vostrel:zarvolimiter#state");
    EXPECT_STREQ(owner.Unmap(store.type), LV2_ATOM__Chunk);
    EXPECT_EQ(store.flags, static_cast<std::uint32_t>(LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE));
    return store.bytes;
}

bool LilvHost::Instance::RestoreBlob(const std::vector<std::uint8_t>& blob)
{
    const LV2_State_Interface* state = StateInterface(instance);
    // The key comes from the map the plug-in was given, so its lookup in Retrieve matches even for
    // a blob saved by another instance.
    BlobStore store{blob, owner.Urid("urn:vostrel:zarvolimiter#state"), owner.Urid(LV2_ATOM__Chunk),
                    LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE};
    return state->restore(lilv_instance_get_handle(instance), &Retrieve, &store, 0, nullptr) ==
           LV2_STATE_SUCCESS;
}
