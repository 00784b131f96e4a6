#pragma once
// Pictures the window tests read back from their windows, written as PNG files for people to
// look at (the tests name the files through environment variables).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <png.h>
#include <string>
#include <vector>

// Writes 0xRRGGBB pixels (rows packed) as an RGB PNG file; false when it can't.
inline bool WritePng(const std::string& path, const std::vector<std::uint32_t>& pixels, int width,
                     int height)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool written = false;
    if (info != nullptr && setjmp(png_jmpbuf(png)) == 0)
    {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                     8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                     PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        std::vector<png_byte> row(static_cast<std::size_t>(width) * 3);
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const std::uint32_t p = pixels[static_cast<std::size_t>(y * width + x)];
                row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(p >> 16);
                row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(p >> 8);
                row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(p);
            }
            png_write_row(png, row.data());
        }
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written;
}

// Writes the picture into the folder the environment variable names, as fileName, when it names
// one; false only when it names one and the file can't be written.
inline bool WritePngInto(const char* folderVariable, const std::string& fileName,
                         const std::vector<std::uint32_t>& pixels, int width, int height)
{
    const char* folder = std::getenv(folderVariable);
    return folder == nullptr ||
           WritePng(std::string(folder) + "/" + fileName, pixels, width, height);
}
