// zarvo-editor-snapshot: draws the limiter's editor without a window and writes it as a PNG.
//
//   zarvo-editor-snapshot [--preset NAME] [--set PARAM=VALUE]... [--scale F]
//                         [--reduction DB [--peak DB]] OUTPUT.png
//
// The editor is the real plug-in object's; a preset is loaded first, then each --set gives a
// parameter (by its name, as the host shows it) a plain value, clamped to its range, as a state
// load would. --scale F (1 to 4) draws the editor at that display scale, as a host on such a
// display shows it. --reduction DB shows the meter at that gain reduction, as right after audio
// that the limiter turned down by that much; --peak DB puts its peak mark higher.
#include "editor/IGraphics.h"
#include "editor/IReductionMeterControl.h"
#include "editor/lice/LICE.h"
#include "plugin/ZarvoLimiter.h"

#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

namespace
{
int Usage()
{
    std::fprintf(stderr, "usage: zarvo-editor-snapshot [--preset NAME] [--set PARAM=VALUE]... "
                         "[--scale F] [--reduction DB [--peak DB]] OUTPUT.png\n");
    return 2;
}

// Linear search by exact, case-sensitive name. The first match wins, and -1 means no preset has
// that name.
int FindPreset(ZarvoLimiter& limiter, const std::string& name)
{
    for (int i = 0; i < limiter.PresetCount(); ++i)
    {
        if (name == limiter.PresetName(i))
            return i;
    }
    return -1;
}

// Same search and same -1 result as FindPreset, over the parameter names.
int FindParam(ZarvoLimiter& limiter, const std::string& name)
{
    for (int i = 0; i < limiter.ParamCount(); ++i)
    {
        if (name == limiter.Param(i)->Name())
            return i;
    }
    return -1;
}

// Writes the bitmap (B, G, R, A in memory) as an RGB PNG.
bool WritePng(const char* path, LICE_IBitmap& bitmap)
{
    const int w = bitmap.Width();
    const int h = bitmap.Height();
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr;
    std::vector<png_byte> row(static_cast<std::size_t>(w) * 3);
    if (ok && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                     PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < h; ++y)
        {
            const LICE_pixel* src = bitmap.Bits() + y * bitmap.RowSpan();
            for (int x = 0; x < w; ++x)
            {
                const LICE_pixel p = src[x];
                row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<png_byte>(p >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
    }
    else
    {
        ok = false;
    }
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0 && ok;
}
} // namespace

int main(int argc, char** argv)
{
    std::string preset;
    std::vector<std::string> settings;
    std::string output;
    double scale = 1.0;
    double reduction = 0.0;
    double peak = 0.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if ((arg == "--preset" || arg == "--set" || arg == "--scale" || arg == "--reduction" ||
             arg == "--peak") &&
            i + 1 < argc)
        {
            const std::string value = argv[++i];
            if (arg == "--preset")
                preset = value;
            else if (arg == "--set")
                settings.push_back(value);
            else if (arg == "--scale")
                scale = std::strtod(value.c_str(), nullptr);
            else if (arg == "--reduction")
                reduction = std::strtod(value.c_str(), nullptr);
            else
                peak = std::strtod(value.c_str(), nullptr);
        }
        else if (!arg.empty() && arg[0] != '-' && output.empty())
        {
            output = arg;
        }
        else
        {
            return Usage();
        }
    }
    if (output.empty() || !(scale >= 1.0 && scale <= 4.0) || !(reduction >= 0.0) || !(peak >= 0.0))
        return Usage();

    auto* limiter = new ZarvoLimiter();
    int status = 0;
    if (!preset.empty())
    {
        const int idx = FindPreset(*limiter, preset);
        if (idx < 0 || !limiter->LoadPreset(idx))
        {
            std::fprintf(stderr, "zarvo-editor-snapshot: no preset \"%s\"\n", preset.c_str());
            status = 1;
        }
    }
    for (const std::string& setting : settings)
    {
        const std::size_t eq = setting.find('=');
        const int idx = eq == std::string::npos ? -1 : FindParam(*limiter, setting.substr(0, eq));
        char* end = nullptr;
        const double value = idx < 0 ? 0.0 : std::strtod(setting.c_str() + eq + 1, &end);
        if (idx < 0 || end == setting.c_str() + eq + 1 || *end != 0)
        {
            std::fprintf(stderr, "zarvo-editor-snapshot: bad setting \"%s\"\n", setting.c_str());
            status = 1;
            continue;
        }
        IPlugParameter* param = limiter->Param(idx);
        param->SetValue(value < param->Min() ? param->Min()
                                             : (value > param->Max() ? param->Max() : value));
        limiter->ParameterChanged(idx);
    }
    limiter->RefreshParamControls();

    auto* editor = dynamic_cast<IGraphics*>(limiter->Editor());
    if (status == 0 && editor != nullptr)
    {
        // As a window's first paint: everything dirty, one pass over the whole editor.
        editor->SetScaleFactor(scale);
        editor->OpenWindow(nullptr);
        for (int i = 0; i < editor->ControlCount(); ++i)
        {
            if (auto* meter = dynamic_cast<IReductionMeterControl*>(editor->GetControl(i)))
                meter->ShowReading(reduction, peak);
        }
        IRectangle area;
        editor->CollectDirtyArea(area);
        editor->DrawArea(area);
        if (!WritePng(output.c_str(), *editor->Surface()))
        {
            std::fprintf(stderr, "zarvo-editor-snapshot: can't write %s\n", output.c_str());
            status = 1;
        }
    }
    limiter->release();
    IGraphics::ReleaseCaches();
    return status;
}
