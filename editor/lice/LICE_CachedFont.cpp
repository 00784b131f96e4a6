// Text with a system font: UTF-8 decoded to characters, glyphs rasterised once and kept per
// font, laid out on one line from the rect's top and blended into the bitmap by coverage.
#include "editor/lice/LICE_CachedFont.h"

#include "editor/lice/LICE.h"
#include "editor/lice/LICE_GlyphSource.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace
{
constexpr int kOwnsHandle = 0x400;
constexpr int kPrefersNative = 0x200;
} // namespace

// Builds each character from its lead byte's payload bits plus six bits per continuation byte. For
// E2 82 AC the lead leaves 0x02, the next byte makes it 0x82 and the last 0x20AC.
std::vector<std::uint32_t> LICE_DecodeUtf8(const char* text, int len)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    const std::size_t n = len < 0 ? std::strlen(text) : static_cast<std::size_t>(len);
    std::vector<std::uint32_t> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n;)
    {
        const unsigned char lead = s[i];
        // Number of continuation bytes the lead byte calls for; −1 marks a malformed sequence, and
        // the loop over continuation bytes then doesn't run.
        int extra = 0;
        std::uint32_t c = lead;
        if (lead >= 0xf5) // would encode more than U+10FFFF
            extra = -1;
        else if (lead >= 0xf0)
            extra = 3, c = lead & 0x07u;
        else if (lead >= 0xe0)
            extra = 2, c = lead & 0x0fu;
        else if (lead >= 0xc2)
            extra = 1, c = lead & 0x1fu;
        else if (lead >= 0x80)
            extra = -1;
        std::size_t j = i + 1;
        for (int k = 0; k < extra; ++k, ++j)
        {
            // The bound is tested before the byte is read, so a sequence cut off by the end of the
            // text never reads past it.
            if (j >= n || (s[j] & 0xc0) != 0x80)
            {
                extra = -1;
                break;
            }
            c = (c << 6) | (s[j] & 0x3fu);
        }
        // Overlong forms, surrogate halves and values past U+10FFFF are malformed too.
        if (extra < 0 || (extra == 2 && (c < 0x800 || (c >= 0xd800 && c <= 0xdfff))) ||
            (extra == 3 && (c < 0x10000 || c > 0x10ffff)))
        {
            out.push_back(0xfffd);
            // Only the lead byte is skipped, so a valid character right after a broken sequence is
            // kept. A text ending in E2 82 gives two U+FFFD, one per byte.
            i += 1;
            continue;
        }
        out.push_back(c);
        i = j;
    }
    return out;
}

namespace
{

// Blends one glyph in the colour; opacity 0..255 scales its coverage.
void BlendGlyph(LICE_IBitmap& dest, const LICE_Glyph& glyph, int x0, int y0, const LICE_Rect& clip,
                std::uint32_t argb, int opacity)
{
    // The clip must already lie inside the bitmap: the loops below write to every pixel of this
    // intersection without a further check. An empty intersection just runs no loop.
    const int left = std::max(x0, clip.left);
    const int top = std::max(y0, clip.top);
    const int right = std::min(x0 + glyph.width, clip.right);
    const int bottom = std::min(y0 + glyph.height, clip.bottom);
    const int colour[3] = {static_cast<int>(argb & 0xff), static_cast<int>((argb >> 8) & 0xff),
                           static_cast<int>((argb >> 16) & 0xff)};
    for (int y = top; y < bottom; ++y)
    {
        auto* d = reinterpret_cast<std::uint8_t*>(dest.Bits() + y * dest.RowSpan());
        // Offset by x0 so that the bitmap column x indexes the glyph's coverage row directly.
        const std::uint8_t* cover = glyph.coverage.data() + (y - y0) * glyph.width - x0;
        for (int x = left; x < right; ++x)
        {
            // Coverage times opacity, rounded and brought back to 0..255: coverage 255 at opacity
            // 128 gives 32767 / 255 = 128.
            const int a = (cover[x] * opacity + 127) / 255;
            std::uint8_t* p = d + 4 * x;
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(p[c] + ((colour[c] - p[c]) * a + 127) / 255);
            // Alpha moves towards 255 rather than towards the colour's own alpha, so text never
            // makes a pixel more transparent.
            p[3] = static_cast<std::uint8_t>(p[3] + ((255 - p[3]) * a + 127) / 255);
        }
    }
}
} // namespace

// The glyph source and the cached glyphs belong to the current handle and are replaced with it;
// the colour and the raster count carry over to the next font.
struct LICE_CachedFont::Impl
{
    void* handle = nullptr;
    int flags = 0;
    std::uint32_t color = 0xff000000;
    std::unique_ptr<LICE_GlyphSource> source;
    std::unordered_map<std::uint32_t, LICE_Glyph> glyphs; // empty glyph: the font has none
    int rasterised = 0;

    // Renders a character on its first use and caches the result. A failed render is stored as an
    // empty glyph, so it counts once and isn't tried again. The reference stays valid while other
    // glyphs are added, until Release clears the map.
    const LICE_Glyph& Glyph(std::uint32_t codepoint)
    {
        auto found = glyphs.find(codepoint);
        if (found != glyphs.end())
            return found->second;
        LICE_Glyph glyph;
        if (!source->Render(codepoint, glyph))
            glyph = LICE_Glyph{};
        ++rasterised;
        return glyphs.emplace(codepoint, std::move(glyph)).first->second;
    }

    void Release()
    {
        // The source goes before the handle because it may still refer to the font behind it; the
        // flags are cleared last since they decide whether the handle is deleted.
        source.reset();
        glyphs.clear();
        if (handle && (flags & kOwnsHandle))
            LICE_DeleteSystemFont(handle);
        handle = nullptr;
        flags = 0;
    }
};

LICE_CachedFont::LICE_CachedFont() : impl(new Impl) {}

LICE_CachedFont::~LICE_CachedFont()
{
    impl->Release();
    delete impl;
}

void LICE_CachedFont::SetFromHFont(void* font, int flags)
{
    impl->Release();
    impl->handle = font;
    impl->flags = flags;
    // With a null font no source is made, and drawing or measuring then returns 0.
    if (font)
        impl->source = LICE_MakeGlyphSource(font);
}

void LICE_CachedFont::SetTextColor(std::uint32_t argb)
{
    impl->color = argb;
}

int LICE_CachedFont::GlyphsRasterised() const
{
    return impl->rasterised;
}

int LICE_CachedFont::DrawUtf8Text(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect,
                                  unsigned flags)
{
    if (!impl->source || !text || !rect)
        return 0;
    const bool measure = (flags & LICE_DT_CALCRECT) != 0;
    if (!measure && (!dest || !dest->Bits()))
        return 0;
    // The native path is tried only for a fully opaque colour; if it declines, the cached glyphs
    // below do the work.
    if ((impl->flags & kPrefersNative) && (impl->color >> 24) == 255 &&
        impl->source->DrawNative(dest, text, len, rect, flags, impl->color))
        return impl->source->LineHeight();

    const std::vector<std::uint32_t> characters = LICE_DecodeUtf8(text, len);
    // Sums the advances before anything is placed, since centring and right alignment need the
    // full width. This also fills the cache for the drawing pass.
    int width = 0;
    for (std::uint32_t c : characters)
        width += impl->Glyph(c).advance;
    const int height = impl->source->LineHeight();
    if (measure)
    {
        rect->right = rect->left + width;
        rect->bottom = rect->top + height;
        return height;
    }

    int x = rect->left;
    // For a rect from 10 to 110 and a width of 40, x is (120 − 40) / 2 = 40, leaving 30 pixels on
    // each side. Text wider than the rect starts left of it.
    if (flags & LICE_DT_CENTER)
        x = (rect->left + rect->right - width) / 2;
    else if (flags & LICE_DT_RIGHT)
        x = rect->right - width;
    // Starts from the whole bitmap, so even LICE_DT_NOCLIP can't make BlendGlyph write outside it.
    LICE_Rect clip{0, 0, dest->Width(), dest->Height()};
    if (!(flags & LICE_DT_NOCLIP))
        clip = LICE_Rect{std::max(clip.left, rect->left), std::max(clip.top, rect->top),
                         std::min(clip.right, rect->right), std::min(clip.bottom, rect->bottom)};
    const int opacity = (flags & LICE_DT_USEFGALPHA) ? static_cast<int>(impl->color >> 24) : 255;
    if (opacity > 0)
    {
        for (std::uint32_t c : characters)
        {
            const LICE_Glyph& glyph = impl->Glyph(c);
            if (glyph.width > 0)
                BlendGlyph(*dest, glyph, x + glyph.left, rect->top + glyph.top, clip, impl->color,
                           opacity);
            // Advances even when nothing was blended, so a blank such as a space still takes its
            // room.
            x += glyph.advance;
        }
    }
    return height;
}
