#pragma once
#include <cstdint>
#include <lilv/lilv.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// A small LV2 host of the tests' own on lilv: the world loaded from LV2_PATH (the build tree's
// bundle folder and the LV2 schema bundles installed on the system), a URID map, and instances of
// the limiter with one float per control port.
class LilvHost
{
public:
    LilvHost();
    ~LilvHost();
    LilvHost(const LilvHost&) = delete;
    LilvHost& operator=(const LilvHost&) = delete;

    const LilvPlugin* Plugin() const { return plugin; }
    LilvWorld* World() const { return world; }
    LV2_URID_Map* Map() { return &map; }
    LV2_URID Urid(const char* uri);
    const char* Unmap(LV2_URID urid) const;
    // The index of the port with this symbol (fails the test when there is none).
    std::uint32_t Port(const char* symbol) const;

    // One instance, activated, every port connected: control ports to their defaults.
    class Instance
    {
    public:
        Instance(LilvHost& host, double rate, int maxBlock, bool withMap = true);
        ~Instance();
        bool Valid() const { return instance != nullptr; }
        LilvInstance* Raw() const { return instance; }
        float& Control(const char* symbol);
        // Deactivates and activates again, as a host does that sets the controls before it plays.
        void Reactivate();
        // Runs in blocks of `block` frames; output may be input (in place).
        void Render(const float* input, float* output, std::size_t frames, std::size_t block);
        // The state interface's blob, saved or restored directly.
        std::vector<std::uint8_t> SaveBlob();
        bool RestoreBlob(const std::vector<std::uint8_t>& blob);

    private:
        LilvHost& owner;
        LilvInstance* instance = nullptr;
        std::vector<float> controls; // one per port index (audio ports unused)
        std::int32_t largestBlock = 0;
        LV2_Options_Option options[2] = {};
        LV2_Feature mapFeature{};
        LV2_Feature optionsFeature{};
    };

private:
    static LV2_URID MapUri(LV2_URID_Map_Handle handle, const char* uri);

    LilvWorld* world = nullptr;
    const LilvPlugin* plugin = nullptr;
    LV2_URID_Map map{};
    std::map<std::string, LV2_URID> urids;
    std::vector<std::string> uris; // index = URID − 1
};
