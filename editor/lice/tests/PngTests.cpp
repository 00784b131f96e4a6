/*
 * Tests the PNG decoder on pictures built in memory, so no files are needed. Each colour type is
 * encoded from known samples, decoded with LICE_LoadPNGFromMemory and compared pixel by pixel. The
 * failure test starts from a small valid picture, damages copies of it in chosen places and
 * expects nullptr; oversized but well-formed pictures must be refused too. The last test checks
 * that the size limit itself is still allowed.
 */
#include "editor/lice/LICE.h"
#include "editor/lice/tests/PngWriter.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace
{
// Takes red first, as PNG samples are ordered, and puts blue in the lowest byte, as the kit's
// pixels are.
LICE_pixel Bgra(int r, int g, int b, int a)
{
    return static_cast<LICE_pixel>(b | (g << 8) | (r << 16) | (a << 24));
}

// Reading the pixels as one run works because LICE_MemBitmap leaves no gap between rows.
std::vector<LICE_pixel> PixelsOf(LICE_MemBitmap& bitmap)
{
    return std::vector<LICE_pixel>(bitmap.Bits(), bitmap.Bits() + bitmap.Width() * bitmap.Height());
}

// A 2 × 1 RGB picture, the smallest valid input the error cases start from.
Bytes SmallPicture()
{
    PngPicture picture = Picture(2, 1, 8, PNG_COLOR_TYPE_RGB);
    picture.rows = {{10, 20, 30, 40, 50, 60}};
    return EncodePng(picture);
}

// A grey 1-bit picture of the given size: big in pixels, small in bytes.
Bytes BlankPicture(int width, int height)
{
    // One bit per pixel, rounded up to whole bytes: a width of 16385 needs 2049 bytes a row. Zero
    // bits are black.
    PngPicture picture = Picture(width, height, 1, PNG_COLOR_TYPE_GRAY);
    picture.rows.assign(static_cast<std::size_t>(height),
                        Bytes(static_cast<std::size_t>((width + 7) / 8), 0));
    return EncodePng(picture);
}
} // namespace

TEST(Png, EachColorTypeDecodesToBgra)
{
    struct Case
    {
        const char* name;
        PngPicture picture;
        std::vector<LICE_pixel> pixels;
    };
    PngPicture grey8 = Picture(2, 2, 8, PNG_COLOR_TYPE_GRAY);
    grey8.rows = {{0, 128}, {255, 7}};
    // Samples are packed from the top bit down, so the three pixels are the top three bits of 0xa0
    // and the other five are padding.
    PngPicture grey1 = Picture(3, 1, 1, PNG_COLOR_TYPE_GRAY);
    grey1.rows = {{0xa0}}; // 1, 0, 1
    // Both bytes of each 16-bit sample are equal, so scaling to 8 bits is exact: 0x1212 / 257 =
    // 18. The other 16-bit pictures do the same.
    PngPicture grey16 = Picture(2, 1, 16, PNG_COLOR_TYPE_GRAY);
    grey16.rows = {{0x12, 0x12, 0xff, 0xff}};
    PngPicture greyAlpha = Picture(2, 1, 8, PNG_COLOR_TYPE_GRAY_ALPHA);
    greyAlpha.rows = {{50, 0, 200, 255}};
    // Transparency applies to an exact match only: 128 disappears while its neighbour 129 stays
    // opaque.
    PngPicture greyKey = Picture(2, 1, 8, PNG_COLOR_TYPE_GRAY);
    greyKey.hasTransparentColor = true;
    greyKey.transparentColor.gray = 128;
    greyKey.rows = {{128, 129}};
    PngPicture rgb8 = Picture(2, 1, 8, PNG_COLOR_TYPE_RGB);
    rgb8.rows = {{1, 2, 3, 250, 251, 252}};
    // The second pixel differs from the transparent colour by one in blue alone, so all three
    // channels have to be compared.
    PngPicture rgbKey = Picture(2, 1, 8, PNG_COLOR_TYPE_RGB);
    rgbKey.hasTransparentColor = true;
    rgbKey.transparentColor.red = 1;
    rgbKey.transparentColor.green = 2;
    rgbKey.transparentColor.blue = 3;
    rgbKey.rows = {{1, 2, 3, 1, 2, 4}};
    PngPicture rgb16 = Picture(1, 1, 16, PNG_COLOR_TYPE_RGB);
    rgb16.rows = {{0x80, 0x80, 0x01, 0x01, 0xfe, 0xfe}};
    PngPicture rgba8 = Picture(2, 1, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    rgba8.rows = {{10, 20, 30, 0, 40, 50, 60, 128}};
    PngPicture rgba16 = Picture(1, 1, 16, PNG_COLOR_TYPE_RGB_ALPHA);
    rgba16.rows = {{0x0a, 0x0a, 0x14, 0x14, 0x1e, 0x1e, 0x80, 0x80}};
    PngPicture palette8 = Picture(3, 1, 8, PNG_COLOR_TYPE_PALETTE);
    palette8.palette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    palette8.paletteAlpha = {0, 128}; // the third entry has no alpha: opaque
    palette8.rows = {{2, 1, 0}};
    PngPicture palette2 = Picture(4, 1, 2, PNG_COLOR_TYPE_PALETTE);
    palette2.palette = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {4, 4, 4}};
    palette2.rows = {{0x1b}}; // 0, 1, 2, 3
    // Five by five is the smallest square in which all seven interlace passes hold pixels.
    PngPicture interlaced = Picture(5, 5, 8, PNG_COLOR_TYPE_RGB_ALPHA);
    interlaced.interlaced = true;
    std::vector<LICE_pixel> interlacedPixels;
    for (int y = 0; y < 5; ++y)
    {
        Bytes row;
        for (int x = 0; x < 5; ++x)
        {
            // Runs from 0 to 44 without repeats, so a pixel put in the wrong place by the
            // interlacing can't go unnoticed.
            const int v = 10 * y + x;
            row.insert(row.end(), {static_cast<png_byte>(v), static_cast<png_byte>(v + 1),
                                   static_cast<png_byte>(v + 2), static_cast<png_byte>(255 - v)});
            interlacedPixels.push_back(Bgra(v, v + 1, v + 2, 255 - v));
        }
        interlaced.rows.push_back(row);
    }

    const Case cases[] = {
        {"grey 8-bit",
         grey8,
         {Bgra(0, 0, 0, 255), Bgra(128, 128, 128, 255), Bgra(255, 255, 255, 255),
          Bgra(7, 7, 7, 255)}},
        {"grey 1-bit",
         grey1,
         {Bgra(255, 255, 255, 255), Bgra(0, 0, 0, 255), Bgra(255, 255, 255, 255)}},
        {"grey 16-bit", grey16, {Bgra(18, 18, 18, 255), Bgra(255, 255, 255, 255)}},
        {"grey with alpha", greyAlpha, {Bgra(50, 50, 50, 0), Bgra(200, 200, 200, 255)}},
        {"grey with a transparent value",
         greyKey,
         {Bgra(128, 128, 128, 0), Bgra(129, 129, 129, 255)}},
        {"RGB 8-bit", rgb8, {Bgra(1, 2, 3, 255), Bgra(250, 251, 252, 255)}},
        {"RGB with a transparent colour", rgbKey, {Bgra(1, 2, 3, 0), Bgra(1, 2, 4, 255)}},
        {"RGB 16-bit", rgb16, {Bgra(128, 1, 254, 255)}},
        {"RGBA 8-bit", rgba8, {Bgra(10, 20, 30, 0), Bgra(40, 50, 60, 128)}},
        {"RGBA 16-bit", rgba16, {Bgra(10, 20, 30, 128)}},
        {"palette with transparency",
         palette8,
         {Bgra(0, 0, 255, 255), Bgra(0, 255, 0, 128), Bgra(255, 0, 0, 0)}},
        {"palette 2-bit",
         palette2,
         {Bgra(1, 1, 1, 255), Bgra(2, 2, 2, 255), Bgra(3, 3, 3, 255), Bgra(4, 4, 4, 255)}},
        {"interlaced", interlaced, interlacedPixels},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const Bytes file = EncodePng(c.picture);
        const auto bitmap = LICE_LoadPNGFromMemory(file.data(), file.size());
        // Leaves the test at the first failed decode, since the checks below dereference the
        // bitmap.
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), c.picture.width);
        EXPECT_EQ(bitmap->Height(), c.picture.height);
        EXPECT_EQ(PixelsOf(*bitmap), c.pixels);
    }
}

TEST(Png, BrokenInputGivesNoBitmap)
{
    const Bytes good = SmallPicture();
    // Shows that the undamaged picture decodes, so the failures below come from the damage.
    ASSERT_NE(LICE_LoadPNGFromMemory(good.data(), good.size()), nullptr);

    struct Case
    {
        const char* name;
        Bytes data;
    };
    std::vector<Case> cases;
    // 0 and 7 bytes are less than a signature, 8 is the signature alone, 20 ends inside the header
    // chunk and 33 (8 + 25) just after it. Dropping 13 bytes removes the 12-byte end chunk and one
    // byte before it. Dropping 1 leaves the pixels complete, yet it must fail, because the decoder
    // also reads through to the end of the file.
    for (std::size_t keep : {std::size_t{0}, std::size_t{7}, std::size_t{8}, std::size_t{20},
                             std::size_t{33}, good.size() / 2, good.size() - 13, good.size() - 1})
        cases.push_back({"truncated", Bytes(good.begin(), good.begin() + static_cast<long>(keep))});
    Bytes badSignature = good;
    badSignature[1] = 'Q';
    cases.push_back({"bad signature", badSignature});
    // The checksum follows 8 bytes of signature, 4 of length, 4 of type and 13 of header data, so
    // it starts at offset 29.
    Bytes badHeaderCrc = good;
    badHeaderCrc[29] ^= 0x55; // inside the IHDR checksum
    cases.push_back({"corrupt header checksum", badHeaderCrc});
    // The width is the first header field, after the signature and the chunk's length and type: 8
    // + 4 + 4 = 16.
    Bytes zeroWidth = good;
    std::memset(&zeroWidth[16], 0, 4); // IHDR width 0, checksum now wrong as well
    cases.push_back({"zero width", zeroWidth});
    // One pixel over the limit of 16384 in one direction, in otherwise valid files, so the size is
    // what gets them refused.
    cases.push_back({"too wide", BlankPicture(16385, 1)});
    cases.push_back({"too tall", BlankPicture(1, 16385)});
    cases.push_back({"signature only", Bytes(good.begin(), good.begin() + 8)});

    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.name << ", " << c.data.size() << " bytes");
        EXPECT_EQ(LICE_LoadPNGFromMemory(c.data.data(), c.data.size()), nullptr);
    }
    // A null pointer must be turned down whatever size comes with it.
    EXPECT_EQ(LICE_LoadPNGFromMemory(nullptr, 100), nullptr);
}

TEST(Png, LargestSideIsAccepted)
{
    // The limit is inclusive, so a side of exactly 16384 decodes.
    const Bytes file = BlankPicture(16384, 2);
    const auto bitmap = LICE_LoadPNGFromMemory(file.data(), file.size());
    ASSERT_NE(bitmap, nullptr);
    EXPECT_EQ(bitmap->Width(), 16384);
    // A new bitmap starts as transparent black, so opaque black in the very last pixel shows that
    // the decoder wrote the final row to its end.
    EXPECT_EQ(bitmap->Bits()[16384 * 2 - 1], Bgra(0, 0, 0, 255));
}
