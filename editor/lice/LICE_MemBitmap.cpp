/*
 * Allocates and hands out zeroed heap pixels; a non-positive side leaves both sizes 0 and Bits()
 * at nullptr.
 */
#include "editor/lice/LICE_MemBitmap.h"

#include <cstddef>

LICE_MemBitmap::LICE_MemBitmap(int width_, int height_)
{
    if (width_ > 0 && height_ > 0)
    {
        width = width_;
        height = height_;
        pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
}

LICE_pixel* LICE_MemBitmap::Bits()
{
    return pixels.empty() ? nullptr : pixels.data();
}
