/*
 * Lists the symbols a built library exports by parsing the file's bytes, without loading it. The
 * whole file goes into one vector, its first two bytes choose the PE or the ELF walk, and both
 * walks read their table fields through a bounds-checked helper, so a truncated file gives zeros
 * and short names instead of reads past the end. The result is sorted, so a caller can compare it
 * with a fixed list.
 */
#include "module/tests/ExportTable.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>

namespace
{
std::vector<unsigned char> ReadFile(const std::string& path)
{
    // Binary mode matters on Windows, where text mode would alter line ends. A file that can't be
    // opened gives an empty vector.
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// Little-endian field of `bytes` at `offset`; 0 when the file is too short.
template <typename T> T Field(const std::vector<unsigned char>& bytes, std::uint64_t offset)
{
    T value{};
    // The offset is compared first so that the subtraction can't wrap; memcpy is used because
    // fields may lie at unaligned offsets.
    if (offset <= bytes.size() && sizeof(T) <= bytes.size() - offset)
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::string Text(const std::vector<unsigned char>& bytes, std::uint64_t offset)
{
    std::string text;
    for (; offset < bytes.size() && bytes[offset] != 0; ++offset)
        text.push_back(static_cast<char>(bytes[offset]));
    return text;
}

std::vector<std::string> PeExports(const std::vector<unsigned char>& file)
{
    const auto pe = Field<std::uint32_t>(file, 0x3C);
    if (Field<std::uint32_t>(file, pe) != 0x00004550) // "PE\0\0"
        return {};
    // The signature takes 4 bytes and the COFF header 20, so the optional header starts at pe +
    // 24.
    const auto sections = Field<std::uint16_t>(file, pe + 6);
    const auto optionalSize = Field<std::uint16_t>(file, pe + 20);
    const std::uint64_t optional = pe + 24;
    if (Field<std::uint16_t>(file, optional) != 0x20B) // PE32+
        return {};
    // The data directories start 112 bytes into a PE32+ optional header, the export table first;
    // the check above matters because PE32 places them elsewhere.
    const auto exportRva = Field<std::uint32_t>(file, optional + 112);
    if (exportRva == 0)
        return {};
    // A virtual address to its place in the file, through the section table.
    const auto fileOffset = [&](std::uint32_t rva) -> std::uint64_t
    {
        for (std::uint16_t s = 0; s < sections; ++s)
        {
            const std::uint64_t header = optional + optionalSize + 40u * s;
            const auto virtualSize = Field<std::uint32_t>(file, header + 8);
            const auto address = Field<std::uint32_t>(file, header + 12);
            const auto rawSize = Field<std::uint32_t>(file, header + 16);
            const auto raw = Field<std::uint32_t>(file, header + 20);
            // With a section at address 0x1000 and raw offset 0x400, address 0x1010 maps to 0x410.
            if (rva >= address && rva - address < std::max(virtualSize, rawSize))
                return std::uint64_t{raw} + (rva - address);
        }
        // An address in no section maps to the file's end, where Field gives 0 and Text gives an
        // empty string.
        return file.size();
    };
    const std::uint64_t directory = fileOffset(exportRva);
    const auto functionCount = Field<std::uint32_t>(file, directory + 20);
    const auto nameCount = Field<std::uint32_t>(file, directory + 24);
    const std::uint64_t names = fileOffset(Field<std::uint32_t>(file, directory + 32));
    std::vector<std::string> result;
    for (std::uint32_t i = 0; i < nameCount; ++i)
        result.push_back(Text(file, fileOffset(Field<std::uint32_t>(file, names + 4u * i))));
    // An export without a name would hide from the name list: show it as a placeholder.
    for (std::uint32_t i = nameCount; i < functionCount; ++i)
        result.push_back("<ordinal only>");
    return result;
}

std::vector<std::string> ElfExports(const std::vector<unsigned char>& file)
{
    // An ELF64 header is 64 bytes, and class byte 2 means 64-bit. The literal is split because "E"
    // would otherwise be read as part of the hex escape.
    if (file.size() < 64 ||
        std::memcmp(file.data(),
                    "\x7F"
                    "ELF",
                    4) != 0 ||
        file[4] != 2)
        return {};
    const auto sectionTable = Field<std::uint64_t>(file, 0x28);
    const auto entrySize = Field<std::uint16_t>(file, 0x3A);
    const auto sectionCount = Field<std::uint16_t>(file, 0x3C);
    const auto section = [&](std::uint32_t i)
    { return sectionTable + std::uint64_t{entrySize} * i; };
    std::vector<std::string> result;
    for (std::uint16_t s = 0; s < sectionCount; ++s)
    {
        if (Field<std::uint32_t>(file, section(s) + 4) != 11) // SHT_DYNSYM
            continue;
        const auto symbols = Field<std::uint64_t>(file, section(s) + 24);
        const auto size = Field<std::uint64_t>(file, section(s) + 32);
        // The symbol section's link field, at 40, is the index of its string table's section.
        const auto strings =
            Field<std::uint64_t>(file, section(Field<std::uint32_t>(file, section(s) + 40)) + 24);
        for (std::uint64_t sym = symbols; sym + 24 <= symbols + size; sym += 24)
        {
            const auto binding = Field<std::uint8_t>(file, sym + 4) >> 4;
            const auto sectionIndex = Field<std::uint16_t>(file, sym + 6);
            const bool global =
                binding == 1 || binding == 2 || binding == 10; // GLOBAL, WEAK, UNIQUE
            // Section index 0 marks an undefined symbol, which is an import.
            if (global && sectionIndex != 0)
                result.push_back(Text(file, strings + Field<std::uint32_t>(file, sym)));
        }
    }
    return result;
}
} // namespace

std::vector<std::string> ExportedNames(const std::string& path)
{
    const std::vector<unsigned char> file = ReadFile(path);
    std::vector<std::string> names =
        file.size() > 2 && file[0] == 'M' && file[1] == 'Z' ? PeExports(file) : ElfExports(file);
    std::sort(names.begin(), names.end());
    return names;
}
