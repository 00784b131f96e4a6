// PNG decoding through libpng, from memory and from the module's "PNG" resources.
//
// libpng reports errors by longjmp to the setjmp of the one who called it. The two functions
// that call into libpng with a setjmp (ReadHeader, ReadRows) and the callbacks libpng calls
// hold only plain data, so a jump never skips a C++ destructor; every object that owns memory
// lives in their caller, below the jump.
#include "editor/lice/EmbeddedResources.h"
#include "editor/lice/LICE.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
// Larger pictures are refused: no editor picture comes near either limit, and they keep a
// hostile header from making the decoder allocate gigabytes.
constexpr png_uint_32 kMaxSide = 16384;
constexpr png_uint_32 kMaxPixels = 1u << 26;

struct MemoryReader
{
    const png_byte* data;
    png_size_t size;
    png_size_t position;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->position)
        png_error(png, "truncated");
    std::memcpy(out, reader->data + reader->position, count);
    reader->position += count;
}

// Errors jump back to the setjmp of ReadHeader or ReadRows; nothing is printed.
void StopOnError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void IgnoreWarning(png_structp, png_const_charp) {}

// Reads the chunks before the image data and sets the transformations to 8-bit B, G, R, A.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    const png_byte colorType = png_get_color_type(png, info);
    png_set_expand(png); // palette to RGB, grey below 8 bits to 8, transparency chunk to alpha
    png_set_scale_16(png);
    if (colorType == PNG_COLOR_TYPE_GRAY || colorType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    png_set_filler(png, 0xff, PNG_FILLER_AFTER); // only where there is no alpha
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return png_get_bit_depth(png, info) == 8 && png_get_channels(png, info) == 4 &&
           png_get_rowbytes(png, info) == static_cast<png_size_t>(*width) * 4;
}

bool ReadRows(png_structp png, png_bytepp rows)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
}

// Owns libpng's read and info structures.
struct PngReader
{
    png_structp png = nullptr;
    png_infop info = nullptr;

    PngReader()
    {
        png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, StopOnError, IgnoreWarning);
        if (png)
            info = png_create_info_struct(png);
    }
    ~PngReader() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
};
} // namespace

std::unique_ptr<LICE_MemBitmap> LICE_LoadPNGFromMemory(const void* data, std::size_t size)
{
    if (!data || size < 8 || png_sig_cmp(static_cast<png_const_bytep>(data), 0, 8) != 0)
        return nullptr;
    PngReader reader;
    if (!reader.info)
        return nullptr;
    MemoryReader source{static_cast<const png_byte*>(data), size, 0};
    png_set_read_fn(reader.png, &source, ReadFromMemory);
    png_set_user_limits(reader.png, kMaxSide, kMaxSide);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!ReadHeader(reader.png, reader.info, &width, &height) || width == 0 || height == 0 ||
        width > kMaxSide || height > kMaxSide || width * height > kMaxPixels)
        return nullptr;

    auto bitmap =
        std::make_unique<LICE_MemBitmap>(static_cast<int>(width), static_cast<int>(height));
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = reinterpret_cast<png_bytep>(bitmap->Bits() + y * width);
    if (!ReadRows(reader.png, rows.data()))
        return nullptr;
    return bitmap;
}

std::unique_ptr<LICE_MemBitmap> LICE_LoadPNGFromResource(void* module, int resourceId)
{
    const void* data = nullptr;
    std::size_t size = 0;
#ifdef _WIN32
    // Without a module handle: the program's own resources.
    HMODULE handle = module ? static_cast<HMODULE>(module) : GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(handle, MAKEINTRESOURCEA(resourceId), "PNG");
    if (!found)
        return nullptr;
    HGLOBAL loaded = LoadResource(handle, found);
    data = loaded ? LockResource(loaded) : nullptr;
    size = SizeofResource(handle, found);
#else
    (void)module;
    const unsigned char* bytes = nullptr;
    if (!LICE_FindEmbeddedResource(resourceId, &bytes, &size))
        return nullptr;
    data = bytes;
#endif
    return LICE_LoadPNGFromMemory(data, size);
}
