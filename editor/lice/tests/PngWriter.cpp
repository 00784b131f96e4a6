/*
 * Encodes pictures as PNG files in memory through libpng. EncodeBitmap turns a bitmap into rows of
 * RGBA samples and hands them to EncodePng, which gathers the row pointers and lets WritePngData
 * drive libpng. The output grows in a byte vector through a write callback, and a failed write
 * ends as an empty result.
 */
#include "editor/lice/tests/PngWriter.h"

namespace
{
void AppendToBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + size);
}

// The vector needs no flushing, but a null flush function would make libpng use its default, which
// expects a FILE.
void FlushNothing(png_structp) {}

// Plain data only between libpng's setjmp and its errors.
bool WritePngData(const PngPicture* picture, png_bytepp rows, Bytes* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // A libpng error jumps back here with a nonzero result, so failed creation and failed writing
    // share one cleanup. Testing info first keeps png_jmpbuf away from a null png.
    if (!info || setjmp(png_jmpbuf(png)))
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendToBytes, FlushNothing);
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width),
                 static_cast<png_uint_32>(picture->height), picture->bitDepth, picture->colorType,
                 picture->interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (!picture->palette.empty())
        png_set_PLTE(png, info, picture->palette.data(), static_cast<int>(picture->palette.size()));
    if (!picture->paletteAlpha.empty())
        png_set_tRNS(png, info, picture->paletteAlpha.data(),
                     static_cast<int>(picture->paletteAlpha.size()), nullptr);
    if (picture->hasTransparentColor)
        png_set_tRNS(png, info, nullptr, 0, &picture->transparentColor);
    png_write_info(png, info);
    // Reads picture->height row pointers and makes the Adam7 passes itself when interlacing is
    // set.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}
} // namespace

PngPicture Picture(int width, int height, int bitDepth, int colorType)
{
    PngPicture picture;
    picture.width = width;
    picture.height = height;
    picture.bitDepth = bitDepth;
    picture.colorType = colorType;
    return picture;
}

Bytes EncodePng(PngPicture picture)
{
    std::vector<png_bytep> rows;
    for (Bytes& row : picture.rows)
        rows.push_back(row.data());
    Bytes out;
    // An error midway can leave part of a file in out.
    if (!WritePngData(&picture, rows.data(), &out))
        out.clear();
    return out;
}

Bytes EncodeBitmap(LICE_IBitmap& bitmap)
{
    PngPicture picture = Picture(bitmap.Width(), bitmap.Height(), 8, PNG_COLOR_TYPE_RGB_ALPHA);
    for (int y = 0; y < bitmap.Height(); ++y)
    {
        Bytes row;
        for (int x = 0; x < bitmap.Width(); ++x)
        {
            // Rows lie RowSpan() pixels apart, which may differ from the width.
            const LICE_pixel p = bitmap.Bits()[y * bitmap.RowSpan() + x];
            // Reorders ARGB to the byte order of the file: 0x80112233 becomes 11 22 33 80.
            row.insert(row.end(),
                       {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                        static_cast<unsigned char>(p), static_cast<unsigned char>(p >> 24)});
        }
        picture.rows.push_back(row);
    }
    return EncodePng(picture);
}
