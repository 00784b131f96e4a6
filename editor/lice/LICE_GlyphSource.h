#pragma once
// The kit's inside of text: what a system font gives LICE_CachedFont. One implementation per
// platform (FreeType on Linux, GDI on Windows).
#include "editor/lice/LICE_IBitmap.h"

#include <cstdint>
#include <memory>
#include <vector>

// One rasterised glyph: coverage 0..255, width × height bytes, placed relative to the pen at
// the top of the line.
struct LICE_Glyph
{
    int left = 0; // from the pen position to the bitmap's first column
    int top = 0;  // from the line's top to the bitmap's first row
    int width = 0;
    int height = 0;
    int advance = 0; // pen movement in whole pixels
    std::vector<std::uint8_t> coverage;
};

// Glyphs and metrics of one system font. The font handle stays the caller's.
class LICE_GlyphSource
{
public:
    virtual ~LICE_GlyphSource() = default;
    // Line height (the cell height) in pixels; each glyph carries its own place below the
    // line's top.
    virtual int LineHeight() const = 0;
    // Rasterises one character; false when the font can't (the kit then skips it).
    virtual bool Render(std::uint32_t codepoint, LICE_Glyph& glyph) = 0;
    // Draws (or with LICE_DT_CALCRECT measures) with the system's own text drawing where that
    // is allowed for this call (see LICE_CachedFont::DrawText); false leaves it to the kit.
    virtual bool DrawNative(LICE_IBitmap* /*dest*/, const char* /*text*/, int /*len*/,
                            LICE_Rect* /*rect*/, unsigned /*flags*/, std::uint32_t /*argb*/)
    {
        return false;
    }
};

// nullptr when the handle is no usable font.
std::unique_ptr<LICE_GlyphSource> LICE_MakeGlyphSource(void* systemFont);
