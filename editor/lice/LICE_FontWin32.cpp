// System fonts on Windows: GDI fonts. The kit rasterises glyphs itself from the system's
// 65-level glyph bitmaps (GetGlyphOutline), or, for an opaque colour on a system bitmap outside
// Wine, leaves the text to GDI's DrawText into the bitmap's device context.
#include "editor/lice/LICE.h"
#include "editor/lice/LICE_GlyphSource.h"

#include <string>
#include <vector>
#include <windows.h>

namespace
{
// Wine marks itself with this key; its GDI text differs from Windows', so under Wine the kit
// draws text itself.
bool UnderWine()
{
    // The registry is queried on the first call and the answer kept for the life of the process,
    // so asking before each draw costs nothing.
    static const bool wine = []
    {
        HKEY key = nullptr;
        if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Wine", 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }();
    return wine;
}

// Converts UTF-8 to the UTF-16 that the wide GDI calls take. A negative len means the text ends at
// its NUL; a conversion that fails gives an empty string.
std::wstring Widen(const char* text, int len)
{
    const int n = len < 0 ? static_cast<int>(std::char_traits<char>::length(text)) : len;
    // MultiByteToWideChar reports a length of 0 as an error, so empty text is answered here.
    if (n == 0)
        return {};
    // Without an output buffer the call returns the number of UTF-16 units needed. As n is
    // explicit, no terminator is counted.
    const int wide = MultiByteToWideChar(CP_UTF8, 0, text, n, nullptr, 0);
    std::wstring out(static_cast<std::size_t>(wide > 0 ? wide : 0), L'\0');
    if (wide > 0)
        MultiByteToWideChar(CP_UTF8, 0, text, n, out.data(), wide);
    return out;
}

// Owns the device context but borrows the font, which stays selected in it for the object's whole
// life; Render relies on that selection.
class GdiGlyphs : public LICE_GlyphSource
{
public:
    GdiGlyphs(HFONT font_, HDC dc_) : font(font_), dc(dc_)
    {
        // The metrics below describe whichever font is selected, so selecting comes first.
        previous = SelectObject(dc, font);
        TEXTMETRICW metrics{};
        GetTextMetricsW(dc, &metrics);
        lineHeight = metrics.tmHeight;
        ascent = metrics.tmAscent;
    }
    ~GdiGlyphs() override
    {
        // GDI won't delete a font while it is selected in a context, so the old object goes back
        // first and the caller can then free the font.
        SelectObject(dc, previous);
        DeleteDC(dc);
    }
    // A copy would delete the same device context twice.
    GdiGlyphs(const GdiGlyphs&) = delete;
    GdiGlyphs& operator=(const GdiGlyphs&) = delete;

    int LineHeight() const override { return lineHeight; }

    bool Render(std::uint32_t codepoint, LICE_Glyph& glyph) override
    {
        // GetGlyphOutlineW takes a single UTF-16 unit, so characters beyond it are shown as
        // U+FFFD, the replacement character.
        if (codepoint > 0xffff)
            codepoint = 0xfffd;
        // A FIXED holds its fraction first and its whole part second, so {0, 1} is 1.0.
        const MAT2 identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        // The metrics are asked for separately because a blank has an advance but no bitmap to
        // take it from.
        if (GetGlyphOutlineW(dc, codepoint, GGO_METRICS, &metrics, 0, nullptr, &identity) ==
            GDI_ERROR)
            return false;
        glyph.advance = metrics.gmCellIncX;
        const DWORD size =
            GetGlyphOutlineW(dc, codepoint, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &identity);
        if (size == GDI_ERROR || size == 0)
            return true; // a blank such as the space: an advance and nothing to draw
        std::vector<std::uint8_t> levels(size);
        if (GetGlyphOutlineW(dc, codepoint, GGO_GRAY8_BITMAP, &metrics, size, levels.data(),
                             &identity) == GDI_ERROR)
            return false;
        const int width = static_cast<int>(metrics.gmBlackBoxX);
        const int height = static_cast<int>(metrics.gmBlackBoxY);
        // A glyph 5 pixels wide has rows of 8 bytes.
        const int pitch = (width + 3) & ~3; // rows are DWORD-aligned
        // Keeps the copy loop from reading past the buffer if the box and the reported size
        // disagree.
        if (static_cast<std::size_t>(pitch) * height > levels.size())
            return false;
        glyph.left = metrics.gmptGlyphOrigin.x;
        // GDI measures the origin upwards from the baseline, the kit downwards from the line's
        // top: with ascent 12 and origin 9 the glyph starts at row 3.
        glyph.top = ascent - metrics.gmptGlyphOrigin.y;
        glyph.width = width;
        glyph.height = height;
        glyph.coverage.resize(static_cast<std::size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                // Scales 0..64 to 0..255 with rounding: 32 gives 128 and 64 gives 255.
                const int level = std::min<int>(levels[y * pitch + x], 64); // 0..64
                glyph.coverage[y * width + x] = static_cast<std::uint8_t>((level * 255 + 32) / 64);
            }
        return true;
    }

    // The top byte of argb is ignored, as GDI text has no alpha. Returning false leaves both
    // bitmap and rect untouched for the kit's own drawing.
    bool DrawNative(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect, unsigned flags,
                    std::uint32_t argb) override
    {
        HDC target = dest ? static_cast<HDC>(dest->DC()) : nullptr;
        if (!target || UnderWine())
            return false;
        const std::wstring wide = Widen(text, len);
        RECT r{rect->left, rect->top, rect->right, rect->bottom};
        // The LICE_DT_ bits reach GDI unchanged, so they must have the values of its DT_ flags.
        // DT_NOPREFIX keeps an ampersand from turning into an underline.
        const UINT format =
            DT_SINGLELINE | DT_NOPREFIX |
            (flags & (LICE_DT_CENTER | LICE_DT_RIGHT | LICE_DT_NOCLIP | LICE_DT_CALCRECT));
        HGDIOBJ old = SelectObject(target, font);
        // A COLORREF has red in its low byte, argb has blue there, hence the reordering.
        SetTextColor(target, RGB((argb >> 16) & 0xff, (argb >> 8) & 0xff, argb & 0xff));
        SetBkMode(target, TRANSPARENT);
        DrawTextW(target, wide.c_str(), static_cast<int>(wide.size()), &r, format);
        SelectObject(target, old);
        GdiFlush(); // the kit reads and writes the bits directly next
        if (flags & LICE_DT_CALCRECT)
        {
            rect->right = r.right;
            rect->bottom = r.bottom;
        }
        return true;
    }

private:
    HFONT font;
    HDC dc;
    HGDIOBJ previous = nullptr;
    int lineHeight = 0;
    int ascent = 0;
};
} // namespace

// The height goes to GDI as it is: negative means character height, positive cell height. The
// caller owns the returned handle and frees it with LICE_DeleteSystemFont.
void* LICE_CreateSystemFont(int height, int escapement, int orientation, int weight, bool italic,
                            int quality, const char* faceName)
{
    return CreateFontA(height, 0, escapement, orientation, weight, italic ? TRUE : FALSE, FALSE,
                       FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       static_cast<DWORD>(quality), DEFAULT_PITCH, faceName ? faceName : "");
}

void LICE_DeleteSystemFont(void* font)
{
    if (font)
        DeleteObject(static_cast<HFONT>(font));
}

// The new context passes to the GdiGlyphs, which deletes it. The font isn't taken over and must
// outlive the returned object.
std::unique_ptr<LICE_GlyphSource> LICE_MakeGlyphSource(void* systemFont)
{
    HDC dc = CreateCompatibleDC(nullptr);
    if (!dc)
        return nullptr;
    return std::make_unique<GdiGlyphs>(static_cast<HFONT>(systemFont), dc);
}
