#pragma once
// What the plug-in's fuzz targets share: reading the input as a script (fields from the front of
// the bytes, choices of parameter IDs and values) and the check of the parameters.
#include "vst3/IPlugVST3.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace fuzz
{
// Reads fields from the front of the input; past its end every field is zero.
class Script
{
public:
    Script(const std::uint8_t* bytes, std::size_t size) : data(bytes), left(size) {}
    bool Done() const { return left == 0; }
    template <typename T> T Take()
    {
        T value{};
        const std::size_t n = std::min(sizeof(T), left);
        if (n > 0)
            std::memcpy(&value, data, n);
        Skip(n);
        return value;
    }
    // Copies up to `size` bytes into `out` (the rest stays as it is); returns the count.
    std::size_t TakeBytes(void* out, std::size_t size)
    {
        const std::size_t n = std::min(size, left);
        if (n > 0)
            std::memcpy(out, data, n);
        Skip(n);
        return n;
    }

private:
    void Skip(std::size_t n)
    {
        data += n;
        left -= n;
    }
    const std::uint8_t* data;
    std::size_t left;
};

// u8; 0..4 the knobs, 5 bypass, 6 preset, 7 an explicit u32, 8..10 the parameters 5..7, other
// values taken as the ID itself.
inline Steinberg::Vst::ParamID TakeParamId(Script& script)
{
    const std::uint8_t choice = script.Take<std::uint8_t>();
    if (choice < 5)
        return choice;
    if (choice == 5)
        return kBypassParamId;
    if (choice == 6)
        return kPresetParamId;
    if (choice == 7)
        return script.Take<std::uint32_t>();
    // The parameters after the knobs: the ceiling's mode and level, and the read-only reading.
    if (choice >= 8 && choice <= 10)
        return choice - 3u;
    return choice;
}

// u8; 0 NaN, 1 +inf, 2 −inf, 3 an explicit f64, else (choice − 4) ÷ 200 (0 to 1.26).
inline double TakeValue(Script& script)
{
    const std::uint8_t choice = script.Take<std::uint8_t>();
    switch (choice)
    {
    case 0:
        return std::numeric_limits<double>::quiet_NaN();
    case 1:
        return std::numeric_limits<double>::infinity();
    case 2:
        return -std::numeric_limits<double>::infinity();
    case 3:
        return script.Take<double>();
    default:
        return (choice - 4) / 200.0;
    }
}

// Every parameter a number inside its range, or the run stops here.
inline void CheckParameters(IPlugBase& plug)
{
    for (int i = 0; i < plug.ParamCount(); ++i)
    {
        const IPlugParameter& param = *plug.Param(i);
        const double v = param.Value();
        if (std::isnan(v) || v < param.Min() || v > param.Max())
            std::abort();
    }
}
} // namespace fuzz
