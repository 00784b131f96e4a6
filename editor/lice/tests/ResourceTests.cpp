/*
 * Checks the pictures carried by the test program itself, at two levels. ResourceBytes fetches the
 * raw bytes by the platform's own route, which the first test compares with the files on disk; the
 * second test sends the same ids through the PNG loader and inspects sizes and alpha. Both walk
 * kPictureTable and also ask for ids that are absent from it.
 */
#include "editor/lice/EmbeddedResources.h"
#include "editor/lice/LICE.h"
#include "editor/lice/tests/PictureTable.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
using Bytes = std::vector<unsigned char>;

// The bytes of this program's "PNG" resource, as the decoder sees them.
Bytes ResourceBytes(int resourceId)
{
#ifdef _WIN32
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), "PNG");
    // An absent id becomes an empty vector, which the check of missing ids relies on.
    if (!found)
        return {};
    const auto* data = static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
    return Bytes(data, data + SizeofResource(module, found));
#else
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    if (!LICE_FindEmbeddedResource(resourceId, &data, &size))
        return {};
    return Bytes(data, data + size);
#endif
}

Bytes FileBytes(const char* name)
{
    std::ifstream file(std::string(ZARVO_PICTURE_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

TEST(Resources, PicturesAreTheFilesBytes)
{
    for (const PictureEntry& picture : kPictureTable)
    {
        SCOPED_TRACE(picture.file);
        const Bytes file = FileBytes(picture.file);
        // A missing file and a missing resource both read as empty and would compare equal, so the
        // file's size is checked first.
        ASSERT_GT(file.size(), 8u);
        EXPECT_EQ(ResourceBytes(picture.id), file);
    }
    // These ids lie next to or between used ones, so a lookup that settles for a near match would
    // fail here.
    for (const int missing : {103, 200, 403})
        EXPECT_TRUE(ResourceBytes(missing).empty()) << missing;
}

TEST(Resources, PicturesLoadByResourceId)
{
    for (const PictureEntry& picture : kPictureTable)
    {
        SCOPED_TRACE(picture.file);
        const auto bitmap = LICE_LoadPNGFromResource(nullptr, picture.id);
        ASSERT_NE(bitmap, nullptr);
        ASSERT_EQ(bitmap->Width(), picture.width);
        ASSERT_EQ(bitmap->Height(), picture.height);
        const LICE_pixel* bits = bitmap->Bits();
        if (picture.id % 100 == 1)
        {
            // One flat index covers the picture because the loader's bitmap has rows exactly
            // Width() pixels long.
            for (int i = 0; i < picture.width * picture.height; ++i)
                ASSERT_EQ(bits[i] >> 24, 255u) << "the background is opaque";
            continue;
        }
        // The corners of the first and the last frame are transparent, their centres opaque.
        const int cell = picture.width;
        for (const int frame : {0, 42})
        {
            // Frames are square and stacked downwards, so each takes cell * cell pixels: at 43
            // wide, frame 42 starts at pixel 77658. Its first and last pixels are the top left and
            // bottom right corners, and its centre is pixel 924 (row 21, column 21).
            const LICE_pixel* top = bits + frame * cell * cell;
            EXPECT_EQ(top[0] >> 24, 0u) << frame;
            EXPECT_EQ(top[cell * cell - 1] >> 24, 0u) << frame;
            EXPECT_EQ(top[cell / 2 * cell + cell / 2] >> 24, 255u) << frame;
        }
    }
    EXPECT_EQ(LICE_LoadPNGFromResource(nullptr, 103), nullptr);
}
