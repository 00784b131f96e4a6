#pragma once
#include "vst3/api/VstTypes.h"

#include <cstddef>
#include <string>

namespace vst3host
{
// Texts: conversions between the interface's fixed fields and UTF-8 std::string, and names of
// result codes for error messages.

// UTF-16 text up to its terminating zero, read from at most `units` code units, as UTF-8.
// Unpaired surrogates become U+FFFD.
std::string Utf16ToUtf8(const Steinberg::char16* text, std::size_t units);
// A String128 field (at most 128 units read).
inline std::string Utf16ToUtf8(const Steinberg::Vst::String128 text)
{
    return Utf16ToUtf8(text, 128);
}
// UTF-8 text as UTF-16; invalid bytes become U+FFFD.
std::u16string Utf8ToUtf16(const std::string& text);
// Writes `text` into a String128 field: at most 127 units, then a zero.
void CopyToString128(const std::string& text, Steinberg::Vst::String128 field);
// An 8-bit fixed field up to its first zero, never reading past `size` bytes.
std::string FixedText(const char* field, std::size_t size);
// The name of a result code ("kResultFalse"), or its number for an unknown one.
std::string ResultName(Steinberg::tresult result);
} // namespace vst3host
