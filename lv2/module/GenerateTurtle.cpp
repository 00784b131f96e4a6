// zarvo-lv2-turtle DIR: writes the LV2 bundle's manifest.ttl, ZarvoLimiter.ttl and presets.ttl
// into DIR from the limiter's live parameter records and presets. Run at build time.
#include "lv2/module/ZarvoLimiterLV2.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

namespace
{
bool WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out)
        std::fprintf(stderr, "zarvo-lv2-turtle: can't write %s\n", path.c_str());
    return static_cast<bool>(out);
}
} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: zarvo-lv2-turtle BUNDLE-DIR\n");
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    const LV2BundleDescription bundle = ZarvoLV2Bundle();
    auto plug = std::make_unique<ZarvoLimiterLV2>();
    const bool written = WriteFile(dir + "manifest.ttl", LV2Turtle::Manifest(*plug, bundle)) &&
                         WriteFile(dir + bundle.pluginFile, LV2Turtle::Plugin(*plug, bundle)) &&
                         WriteFile(dir + bundle.presetsFile, LV2Turtle::Presets(*plug, bundle));
    return written ? 0 : 1;
}
