/*
 * Copies and converts zero-terminated text into the caller's buffers, cutting it so that a
 * terminator always fits. The copyText overloads share one template that clears the rest of the
 * field, while widenText and narrowText write one terminator and leave the units after it as they
 * were.
 */
#include "TextConvert.h"

namespace Steinberg
{
namespace Vst
{
namespace
{
template <class Char> void copyIntoField(const Char* text, Char* field, int32 size)
{
    if (field == nullptr || size <= 0)
        return;
    int32 n = 0;
    if (text != nullptr)
    {
        for (; n < size - 1 && text[n] != 0; ++n)
            field[n] = text[n];
    }
    // n is at most size - 1 here, so at least one zero is written.
    for (; n < size; ++n)
        field[n] = 0;
}
} // namespace

void widenText(const char8* text, TChar* out, int32 capacity)
{
    if (out == nullptr || capacity <= 0)
        return;
    int32 n = 0;
    if (text != nullptr)
    {
        for (; n < capacity - 1 && text[n] != 0; ++n)
        {
            // Through a signed 16-bit value so that bytes above 0x7F extend their sign.
            const int16 extended = static_cast<int8>(text[n]);
            out[n] = static_cast<TChar>(extended);
        }
    }
    out[n] = 0;
}

void narrowText(const TChar* text, char8* out, int32 capacity)
{
    if (out == nullptr || capacity <= 0)
        return;
    int32 n = 0;
    if (text != nullptr)
    {
        // Undoes widenText for a byte above 0x7F: 0xFFE9 & 0xFF is 0xE9 again.
        for (; n < capacity - 1 && text[n] != 0; ++n)
            out[n] = static_cast<char8>(text[n] & 0xFF);
    }
    out[n] = 0;
}

void copyText(const char8* text, char8* field, int32 size)
{
    copyIntoField(text, field, size);
}

void copyText(const TChar* text, TChar* field, int32 size)
{
    copyIntoField(text, field, size);
}
} // namespace Vst
} // namespace Steinberg
