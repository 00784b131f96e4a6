#pragma once
#include "VstTypes.h"

namespace Steinberg
{
namespace Vst
{
// Widens 8-bit text into a UTF-16 buffer of `capacity` units, one unit per byte with sign
// extension (a byte 0xE9 becomes 0xFFE9), and always zero-terminates: at most capacity - 1 units
// of text. A null `text` gives the empty string. Nothing happens when capacity is not positive.
void widenText(const char8* text, TChar* out, int32 capacity);

// widenText into a String128: at most 127 units and the terminator.
inline void widenText(const char8* text, String128 out)
{
    widenText(text, out, 128);
}

// Narrows UTF-16 text to 8 bits by keeping the low byte of each unit, up to the first zero unit,
// into a buffer of `capacity` bytes, always zero-terminated. A null `text` gives "".
void narrowText(const TChar* text, char8* out, int32 capacity);

// Copies 8-bit text into a fixed field of `size` bytes, cut to size - 1 bytes, and fills the
// rest of the field with zeros. A null `text` gives an all-zero field.
void copyText(const char8* text, char8* field, int32 size);
// The same for UTF-16 text: cut to size - 1 units, the rest of the field zero.
void copyText(const TChar* text, TChar* field, int32 size);
} // namespace Vst
} // namespace Steinberg
