/*
 * Checks the embedded pictures in two steps: resources 101 and 102 must equal the picture files
 * byte for byte, then the kit must load them with the expected sizes and alpha. The raw bytes come
 * from the Windows resource calls or, elsewhere, from the kit's own lookup; an unknown id gives an
 * empty vector on both paths.
 */
#include "editor/lice/EmbeddedResources.h"
#include "editor/lice/LICE.h"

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
    // A file that cannot be opened reads as empty. Binary mode stops Windows from translating line
    // ends.
    std::ifstream file(std::string(ZARVO_PICTURE_DIR) + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
} // namespace

TEST(Resources, PicturesAreTheFilesBytes)
{
    const Bytes background = FileBytes("Background.png");
    const Bytes knob = FileBytes("KNB02uni43.png");
    // Without these size checks, a missing file and a missing resource would compare equal as two
    // empty vectors.
    ASSERT_GT(background.size(), 8u);
    ASSERT_GT(knob.size(), 8u);
    EXPECT_EQ(ResourceBytes(101), background);
    EXPECT_EQ(ResourceBytes(102), knob);
    EXPECT_TRUE(ResourceBytes(103).empty());
}

TEST(Resources, PicturesLoadByResourceId)
{
    const auto background = LICE_LoadPNGFromResource(nullptr, 101);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Width(), 369);
    EXPECT_EQ(background->Height(), 100);
    // Walks the pixels as one run, so it relies on rows without padding. ASSERT stops at the first
    // bad pixel.
    for (int i = 0; i < 369 * 100; ++i)
        ASSERT_EQ(background->Bits()[i] >> 24, 255u) << "the background is opaque";

    const auto knob = LICE_LoadPNGFromResource(nullptr, 102);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->Width(), 43);
    // 43 square frames stacked downwards: frame 22 starts at row 43 * 21 = 903.
    EXPECT_EQ(knob->Height(), 43 * 43);
    EXPECT_EQ(knob->Bits()[0] >> 24, 0u) << "the corners of a knob frame are transparent";
    EXPECT_EQ(LICE_LoadPNGFromResource(nullptr, 103), nullptr);
}
