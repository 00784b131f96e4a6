#include "editor/lice/LICE_SysBitmap.h"

#include <cstddef>
#include <cstring>

#ifdef _WIN32
#include <windows.h>

// A top-down 32-bit DIB section selected into a memory device context of its own.
struct LICE_SysBitmap::Platform
{
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};
#else
#include <cstdlib>

struct LICE_SysBitmap::Platform
{
    void* memory = nullptr;
};
#endif

namespace
{
// Rows hold a multiple of 4 pixels (16 bytes), so each row starts aligned.
int RoundedRowSpan(int width)
{
    return (width + 3) & ~3;
}
} // namespace

LICE_SysBitmap::LICE_SysBitmap(int width_, int height_)
{
    // Both sides below 2^15 keep the byte count of the rows far inside an int.
    if (width_ <= 0 || height_ <= 0 || width_ > 32768 || height_ > 32768)
        return;
    const int span = RoundedRowSpan(width_);
    const std::size_t bytes =
        static_cast<std::size_t>(span) * static_cast<std::size_t>(height_) * 4;
#ifdef _WIN32
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = span;
    info.bmiHeader.biHeight = -height_; // negative: top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return;
    void* memory = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
    if (!bitmap || !memory)
    {
        if (bitmap)
            DeleteObject(bitmap);
        DeleteDC(dc);
        return;
    }
    platform = new Platform;
    platform->dc = dc;
    platform->bitmap = bitmap;
    platform->previous = SelectObject(dc, bitmap);
#else
    void* memory = std::aligned_alloc(16, bytes);
    if (!memory)
        return;
    platform = new Platform;
    platform->memory = memory;
#endif
    std::memset(memory, 0, bytes);
    bits = static_cast<LICE_pixel*>(memory);
    width = width_;
    height = height_;
    rowSpan = span;
}

LICE_SysBitmap::~LICE_SysBitmap()
{
    if (!platform)
        return;
#ifdef _WIN32
    SelectObject(platform->dc, platform->previous);
    DeleteObject(platform->bitmap);
    DeleteDC(platform->dc);
#else
    std::free(platform->memory);
#endif
    delete platform;
}

void* LICE_SysBitmap::DC()
{
#ifdef _WIN32
    return platform ? platform->dc : nullptr;
#else
    return nullptr;
#endif
}
