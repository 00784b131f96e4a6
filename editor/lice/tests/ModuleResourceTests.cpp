// The plug-in module carries the editor's pictures: on Windows as its own "PNG" resources, on
// Linux as the files' bytes inside the shared object.
#include "editor/lice/LICE.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#endif

namespace
{
using Bytes = std::vector<unsigned char>;

// Binary mode prevents newline translation. A file that can't be opened gives an empty vector
// rather than an error, so callers have to check for that where it matters.
Bytes FileBytes(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

Bytes Picture(const char* name)
{
    return FileBytes(std::string(ZARVO_PICTURE_DIR) + "/" + name);
}
} // namespace

#ifdef _WIN32
TEST(ModuleResources, TheModuleHasBothPictures)
{
    // Loading as a data file maps the module without running its code; its resources can still be
    // found.
    HMODULE module = LoadLibraryExA(ZARVO_MODULE_FILE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << ZARVO_MODULE_FILE;
    const struct
    {
        int id;
        const char* file;
    } pictures[] = {{101, "Background.png"}, {102, "KNB02uni43.png"}};
    for (const auto& picture : pictures)
    {
        SCOPED_TRACE(picture.id);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(picture.id), "PNG");
        ASSERT_NE(found, nullptr);
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
        // The stored resource must equal the picture file byte for byte, before any decoding.
        EXPECT_EQ(Bytes(data, data + SizeofResource(module, found)), Picture(picture.file));
    }
    // The decoded bitmap has pixels of its own in heap memory, so it doesn't depend on the module
    // staying loaded.
    const auto knob = LICE_LoadPNGFromResource(module, 102);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->Height(), 1849);
    FreeLibrary(module);
}
#else
// There is no resource table to ask here, so the test searches the module file for each picture's
// complete bytes.
TEST(ModuleResources, TheModuleHasBothPictures)
{
    const Bytes module = FileBytes(ZARVO_MODULE_FILE);
    ASSERT_FALSE(module.empty()) << ZARVO_MODULE_FILE;
    for (const char* name : {"Background.png", "KNB02uni43.png"})
    {
        SCOPED_TRACE(name);
        const Bytes picture = Picture(name);
        // An empty pattern is found at the start of any data, so a missing picture file would
        // otherwise pass.
        ASSERT_GT(picture.size(), 8u);
        EXPECT_NE(std::search(module.begin(), module.end(), picture.begin(), picture.end()),
                  module.end());
    }
}
#endif
