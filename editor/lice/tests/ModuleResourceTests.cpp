// The plug-in module carries the editor's pictures: on Windows as its own "PNG" resources, on
// Linux as the files' bytes inside the shared object.
#include "editor/lice/LICE.h"
#include "editor/lice/tests/PictureTable.h"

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

// A file that can't be opened gives an empty vector rather than an error, so callers have to check
// the size. Binary mode stops Windows from translating line ends inside the PNG data.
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
TEST(ModuleResources, TheModuleHasEveryPicture)
{
    // Loaded as a data file, the module is mapped for its resources without running its entry
    // point.
    HMODULE module = LoadLibraryExA(ZARVO_MODULE_FILE, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr) << ZARVO_MODULE_FILE;
    for (const PictureEntry& picture : kPictureTable)
    {
        SCOPED_TRACE(picture.file);
        HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(picture.id), "PNG");
        ASSERT_NE(found, nullptr);
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(module, found)));
        // Compares the stored bytes first, so a wrong file is told apart from a decoding failure
        // below.
        EXPECT_EQ(Bytes(data, data + SizeofResource(module, found)), Picture(picture.file));
        const auto bitmap = LICE_LoadPNGFromResource(module, picture.id);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->Width(), picture.width);
        EXPECT_EQ(bitmap->Height(), picture.height);
    }
    FreeLibrary(module);
}
#else
// Looks for each picture as one unbroken run of bytes anywhere in the shared object, without
// loading it.
TEST(ModuleResources, TheModuleHasEveryPicture)
{
    const Bytes module = FileBytes(ZARVO_MODULE_FILE);
    ASSERT_FALSE(module.empty()) << ZARVO_MODULE_FILE;
    for (const PictureEntry& entry : kPictureTable)
    {
        SCOPED_TRACE(entry.file);
        const Bytes picture = Picture(entry.file);
        // An empty sequence is found in any range, so a picture file that couldn't be read would
        // otherwise pass the search. 8 bytes is the length of the PNG signature.
        ASSERT_GT(picture.size(), 8u);
        EXPECT_NE(std::search(module.begin(), module.end(), picture.begin(), picture.end()),
                  module.end());
    }
}
#endif
