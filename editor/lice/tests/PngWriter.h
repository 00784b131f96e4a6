#pragma once
// PNG files written through libpng, for the tests' fixtures and the preview picture.
#include "editor/lice/LICE_IBitmap.h"

#include <png.h>
#include <vector>

using Bytes = std::vector<unsigned char>;

// A picture to write: rows of raw samples as libpng takes them (16-bit samples big-endian).
struct PngPicture
{
    int width = 0;
    int height = 0;
    int bitDepth = 8;
    int colorType = PNG_COLOR_TYPE_RGB;
    bool interlaced = false;
    std::vector<png_color> palette;
    std::vector<png_byte> paletteAlpha; // tRNS of a palette picture
    bool hasTransparentColor = false;   // tRNS of a grey or RGB picture
    png_color_16 transparentColor{};
    std::vector<Bytes> rows;
};

PngPicture Picture(int width, int height, int bitDepth, int colorType);
// The file's bytes; empty when libpng refuses the picture.
Bytes EncodePng(PngPicture picture);
// An 8-bit RGBA file of the bitmap.
Bytes EncodeBitmap(LICE_IBitmap& bitmap);
