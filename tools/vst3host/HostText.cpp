/*
 * Converts text between UTF-8 and UTF-16 one code point at a time: the input is decoded to a
 * char32_t, which an append helper encodes in the other form. Malformed input turns into a
 * replacement character rather than failing the conversion. CopyToString128 builds on Utf8ToUtf16
 * to fill fixed fields, while FixedText and ResultName supply readable text from 8-bit fields and
 * result codes.
 */
#include "HostText.h"

#include <algorithm>
#include <cstring>

namespace vst3host
{
namespace
{
constexpr char32_t kReplacement = 0xFFFD;

// The lead byte carries the length and the top bits, each following byte six more: U+20AC becomes
// E2 82 AC. Surrogates are not checked for here; Utf16ToUtf8 replaces unpaired ones before
// calling.
void AppendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += static_cast<char>(c);
    }
    else if (c < 0x800)
    {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void AppendUtf16(std::u16string& out, char32_t c)
{
    if (c < 0x10000)
    {
        out += static_cast<char16_t>(c);
        return;
    }
    // U+1F600 leaves 0xF600: its top ten bits, 0x3D, give D83D and its low ten, 0x200, give DE00.
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 + (c >> 10));
    out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
}

// Decodes one UTF-8 sequence at text[i], advancing i; malformed input gives U+FFFD.
char32_t DecodeUtf8(const std::string& text, std::size_t& i)
{
    const auto lead = static_cast<unsigned char>(text[i++]);
    if (lead < 0x80)
        return lead;
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if ((lead & 0xE0) == 0xC0)
    {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    }
    else if ((lead & 0xF0) == 0xE0)
    {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    }
    else if ((lead & 0xF8) == 0xF0)
    {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return kReplacement;
    }
    for (int k = 0; k < extra; ++k)
    {
        // The byte that does not fit is not consumed, so it starts the next sequence: C3 41 gives
        // U+FFFD and then "A".
        if (i >= text.size() || (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return kReplacement;
        c = (c << 6) | (static_cast<unsigned char>(text[i++]) & 0x3F);
    }
    // `minimum` catches overlong forms: C0 80 decodes to 0, which is below 0x80, so the two bytes
    // together become one U+FFFD. Encoded surrogates and values past the Unicode range end the
    // same way.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return kReplacement;
    return c;
}
} // namespace

std::string Utf16ToUtf8(const Steinberg::char16* text, std::size_t units)
{
    std::string out;
    for (std::size_t i = 0; i < units && text[i] != 0; ++i)
    {
        const char32_t unit = text[i];
        // The test of i + 1 keeps the look-ahead inside the field when a high surrogate is its
        // last unit.
        if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < units && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF)
        {
            AppendUtf8(out, 0x10000 + ((unit - 0xD800) << 10) + (text[i + 1] - 0xDC00));
            ++i;
        }
        else if (unit >= 0xD800 && unit <= 0xDFFF)
        {
            AppendUtf8(out, kReplacement);
        }
        else
        {
            AppendUtf8(out, unit);
        }
    }
    return out;
}

std::u16string Utf8ToUtf16(const std::string& text)
{
    std::u16string out;
    std::size_t i = 0;
    while (i < text.size())
        AppendUtf16(out, DecodeUtf8(text, i));
    return out;
}

void CopyToString128(const std::string& text, Steinberg::Vst::String128 field)
{
    std::u16string wide = Utf8ToUtf16(text);
    // One of the 128 units is kept for the terminating zero. If a pair straddles the limit, only
    // 126 units are copied.
    std::size_t length = std::min<std::size_t>(wide.size(), 127);
    // Never cut a surrogate pair in half.
    if (length > 0 && length < wide.size() && wide[length - 1] >= 0xD800 &&
        wide[length - 1] <= 0xDBFF)
        --length;
    std::copy_n(wide.begin(), length, field);
    field[length] = 0;
}

std::string FixedText(const char* field, std::size_t size)
{
    const void* end = std::memchr(field, 0, size);
    // A field filled to its last byte has no zero; all `size` bytes are then the text.
    return std::string(field, end ? static_cast<const char*>(end) : field + size);
}

std::string ResultName(Steinberg::tresult result)
{
    using namespace Steinberg;
    switch (result)
    {
    case kResultOk:
        return "kResultOk";
    case kResultFalse:
        return "kResultFalse";
    case kNoInterface:
        return "kNoInterface";
    case kInvalidArgument:
        return "kInvalidArgument";
    case kNotImplemented:
        return "kNotImplemented";
    case kInternalError:
        return "kInternalError";
    case kNotInitialized:
        return "kNotInitialized";
    case kOutOfMemory:
        return "kOutOfMemory";
    default:
        return "result " + std::to_string(result);
    }
}
} // namespace vst3host
