#pragma once
#include <cstdint>

// A colour: alpha, red, green, blue, each 0..255 (alpha 255 is opaque).
struct IColorArgb
{
    int a = 255;
    int r = 0;
    int g = 0;
    int b = 0;

    constexpr IColorArgb() = default;
    constexpr IColorArgb(int alpha, int red, int green, int blue)
        : a(alpha), r(red), g(green), b(blue)
    {
    }
    // The kit's 32-bit form: A in the top byte, then R, G, B (the low 8 bits of each).
    constexpr std::uint32_t Packed() const
    {
        return (static_cast<std::uint32_t>(a) & 0xFFu) << 24 |
               (static_cast<std::uint32_t>(r) & 0xFFu) << 16 |
               (static_cast<std::uint32_t>(g) & 0xFFu) << 8 |
               (static_cast<std::uint32_t>(b) & 0xFFu);
    }
    constexpr bool operator==(const IColorArgb& o) const
    {
        return a == o.a && r == o.r && g == o.g && b == o.b;
    }

    static constexpr IColorArgb Black() { return {255, 0, 0, 0}; }
    static constexpr IColorArgb White() { return {255, 255, 255, 255}; }
};
