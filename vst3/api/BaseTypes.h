#pragma once
// Scalar types, result codes, calling convention and 16-byte identifiers of the VST3 binary
// interface. Every declaration here is laid out exactly as hosts expect it on 64-bit Windows,
// Linux and macOS; nothing in this folder uses #pragma pack (64-bit layouts are natural).

#include <cstdint>
#include <cstring>

// Interface methods use __stdcall on Windows (it has no effect on x64, where one convention
// exists, but keeps the declarations honest); elsewhere the platform's member-call convention.
#if defined(_WIN32)
#define PLUGIN_API __stdcall
#else
#define PLUGIN_API
#endif

namespace Steinberg
{
using int8 = std::int8_t;
using uint8 = std::uint8_t;
using int16 = std::int16_t;
using uint16 = std::uint16_t;
using int32 = std::int32_t;
using uint32 = std::uint32_t;
using int64 = std::int64_t;
using uint64 = std::uint64_t;

using TBool = uint8; // every boolean parameter of an interface method
using tresult = int32;
using TSize = int64;
using UCoord = int32; // GUI coordinates

using char8 = char;      // 8-bit text: IDs, categories, factory and class info
using char16 = char16_t; // one UTF-16 code unit; never wchar_t (4 bytes on Linux and macOS)
using tchar = char16;
using FIDString = const char8*; // zero-terminated 8-bit ID string

// The layout checks next to every struct hold the 64-bit values; 32-bit targets differ from each
// other (Win32, Linux i386, macOS i386) and are not built.
static_assert(sizeof(void*) == 8, "the VST3 declarations are laid out for 64-bit targets");
static_assert(sizeof(char16) == 2, "char16 is one UTF-16 code unit");

// Result codes. Success is kResultOk (0) everywhere; kResultTrue is the same value, and
// kResultFalse (1) is not a success. Windows uses the COM values, other systems small integers.
constexpr tresult kResultOk = 0;
constexpr tresult kResultTrue = kResultOk;
constexpr tresult kResultFalse = 1;
#if defined(_WIN32)
constexpr tresult kNoInterface = static_cast<tresult>(0x80004002u);     // E_NOINTERFACE
constexpr tresult kInvalidArgument = static_cast<tresult>(0x80070057u); // E_INVALIDARG
constexpr tresult kNotImplemented = static_cast<tresult>(0x80004001u);  // E_NOTIMPL
constexpr tresult kInternalError = static_cast<tresult>(0x80004005u);   // E_FAIL
constexpr tresult kNotInitialized = static_cast<tresult>(0x8000FFFFu);  // E_UNEXPECTED
constexpr tresult kOutOfMemory = static_cast<tresult>(0x8007000Eu);     // E_OUTOFMEMORY
#else
constexpr tresult kNoInterface = -1;
constexpr tresult kInvalidArgument = 2;
constexpr tresult kNotImplemented = 3;
constexpr tresult kInternalError = 4;
constexpr tresult kNotInitialized = 5;
constexpr tresult kOutOfMemory = 6;
#endif

// A 16-byte interface or class ID as interface methods receive it (a pointer to the bytes).
using TUID = char8[16];

// A 16-byte ID held by value, built at compile time from its four published 32-bit words.
// It converts to `const char8*`, so it can be passed wherever a TUID or FIDString is expected.
struct Uid
{
    char8 bytes[16];

    constexpr operator const char8*() const { return bytes; }
    constexpr bool operator==(const Uid& other) const
    {
        for (int i = 0; i < 16; ++i)
        {
            if (bytes[i] != other.bytes[i])
                return false;
        }
        return true;
    }
    constexpr bool operator!=(const Uid& other) const { return !(*this == other); }
};

// Builds the bytes of the ID with words l1 l2 l3 l4. Windows keeps the COM GUID memory layout:
// l1 little-endian, then the high and the low half of l2 each little-endian, then l3 and l4
// most significant byte first. Other systems store all four words most significant byte first.
constexpr Uid makeUid(uint32 l1, uint32 l2, uint32 l3, uint32 l4)
{
    const auto byte = [](uint32 word, int shift)
    { return static_cast<char8>((word >> shift) & 0xFF); };
#if defined(_WIN32)
    return Uid{{byte(l1, 0), byte(l1, 8), byte(l1, 16), byte(l1, 24), byte(l2, 16), byte(l2, 24),
                byte(l2, 0), byte(l2, 8), byte(l3, 24), byte(l3, 16), byte(l3, 8), byte(l3, 0),
                byte(l4, 24), byte(l4, 16), byte(l4, 8), byte(l4, 0)}};
#else
    return Uid{{byte(l1, 24), byte(l1, 16), byte(l1, 8), byte(l1, 0), byte(l2, 24), byte(l2, 16),
                byte(l2, 8), byte(l2, 0), byte(l3, 24), byte(l3, 16), byte(l3, 8), byte(l3, 0),
                byte(l4, 24), byte(l4, 16), byte(l4, 8), byte(l4, 0)}};
#endif
}

// Byte comparison of two 16-byte IDs (never a text comparison: IDs may hold zero bytes).
inline bool iidEqual(const void* a, const void* b)
{
    return std::memcmp(a, b, sizeof(TUID)) == 0;
}
} // namespace Steinberg
