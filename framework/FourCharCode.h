#pragma once
#include <cstdint>

// A four-character code as one word, first character in the most significant byte: the plug-in's
// and its maker's codes, and the tags of saved state records.
constexpr std::uint32_t FourCharCode(const char (&code)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(code[0])) << 24 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[1])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[2])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(code[3]));
}
