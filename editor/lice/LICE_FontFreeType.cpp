// System fonts on Linux: the face found through fontconfig, rasterised by FreeType.
//
// A handle from LICE_CreateSystemFont is a SystemFont: its own FreeType library and face, sized
// as Win32 sizes a font of the same height (a positive height is the cell height, ascent plus
// descent from the face's Windows metrics; a negative one the em height).
#include "editor/lice/LICE.h"
#include "editor/lice/LICE_GlyphSource.h"

#include <cmath>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace
{
struct SystemFont
{
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    int lineHeight = 0;
    int ascent = 0;
    bool embolden = false; // bold asked for, but the face found is not
    bool oblique = false;  // likewise italic
    bool monochrome = false;

    ~SystemFont()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

// Sizes the face so that its cell (or, for a negative height, its em) is height pixels tall.
bool SizeFace(SystemFont& font, int height)
{
    FT_Face face = font.face;
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0)
        return false;
    double ascentUnits = face->ascender;
    double descentUnits = -face->descender;
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        os2 && os2->version != 0xffff && os2->usWinAscent + os2->usWinDescent > 0)
    {
        ascentUnits = os2->usWinAscent;
        descentUnits = os2->usWinDescent;
    }
    if (ascentUnits + descentUnits <= 0)
        return false;
    const double em = height > 0 ? height * face->units_per_EM / (ascentUnits + descentUnits)
                                 : -static_cast<double>(height);
    if (FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(std::lround(em * 64)), 72, 72) != 0)
        return false;
    const double scale = em / face->units_per_EM;
    font.ascent = static_cast<int>(std::lround(ascentUnits * scale));
    font.lineHeight = font.ascent + static_cast<int>(std::lround(descentUnits * scale));
    return true;
}

class FreeTypeGlyphs : public LICE_GlyphSource
{
public:
    explicit FreeTypeGlyphs(SystemFont& font_) : font(font_) {}

    int LineHeight() const override { return font.lineHeight; }

    bool Render(std::uint32_t codepoint, LICE_Glyph& glyph) override
    {
        const FT_UInt index = FT_Get_Char_Index(font.face, codepoint);
        const FT_Int32 target = font.monochrome ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
        if (FT_Load_Glyph(font.face, index, FT_LOAD_DEFAULT | target) != 0)
            return false;
        FT_GlyphSlot slot = font.face->glyph;
        if (font.embolden)
            FT_GlyphSlot_Embolden(slot);
        if (font.oblique)
            FT_GlyphSlot_Oblique(slot);
        if (FT_Render_Glyph(slot, font.monochrome ? FT_RENDER_MODE_MONO : FT_RENDER_MODE_NORMAL) !=
            0)
            return false;
        const FT_Bitmap& bitmap = slot->bitmap;
        glyph.left = slot->bitmap_left;
        glyph.top = font.ascent - slot->bitmap_top;
        glyph.width = static_cast<int>(bitmap.width);
        glyph.height = static_cast<int>(bitmap.rows);
        glyph.advance = static_cast<int>((slot->advance.x + 32) >> 6);
        glyph.coverage.assign(static_cast<std::size_t>(glyph.width) * glyph.height, 0);
        for (int y = 0; y < glyph.height; ++y)
        {
            const unsigned char* row = bitmap.buffer + y * bitmap.pitch;
            std::uint8_t* out = glyph.coverage.data() + y * glyph.width;
            for (int x = 0; x < glyph.width; ++x)
            {
                if (bitmap.pixel_mode == FT_PIXEL_MODE_MONO)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
                else
                    out[x] = row[x];
            }
        }
        return true;
    }

private:
    SystemFont& font;
};
} // namespace

void* LICE_CreateSystemFont(int height, int /*escapement*/, int /*orientation*/, int weight,
                            bool italic, int quality, const char* faceName)
{
    FcPattern* pattern = FcPatternCreate();
    if (!pattern)
        return nullptr;
    const char* family = faceName && *faceName ? faceName : "sans-serif";
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    // The named face's usual fallback is the system's sans face.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;

    auto* font = new SystemFont;
    FcChar8* file = nullptr;
    int index = 0;
    int matchedWeight = FC_WEIGHT_REGULAR;
    int matchedSlant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight);
    FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant);
    bool ok =
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FT_Init_FreeType(&font->library) == 0 &&
        FT_New_Face(font->library, reinterpret_cast<const char*>(file), index, &font->face) == 0;
    FcPatternDestroy(match);
    ok = ok && SizeFace(*font, height == 0 ? 12 : height);
    if (!ok)
    {
        delete font;
        return nullptr;
    }
    font->embolden = weight >= 600 && matchedWeight < FC_WEIGHT_DEMIBOLD;
    font->oblique = italic && matchedSlant == FC_SLANT_ROMAN;
    font->monochrome = quality == 3; // NONANTIALIASED_QUALITY
    return font;
}

void LICE_DeleteSystemFont(void* font)
{
    delete static_cast<SystemFont*>(font);
}

// GCC names an AddressSanitizer build with a macro, clang with a feature test.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define LICE_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(LICE_ADDRESS_SANITIZER)
// Fontconfig loses a few bytes of its own while it parses its configuration, once per process;
// the leak checker of sanitizer builds is told so, and still reports every other leak.
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" __attribute__((visibility("default"))) const char* __lsan_default_options()
{
    return "print_suppressions=0";
}
#endif

std::unique_ptr<LICE_GlyphSource> LICE_MakeGlyphSource(void* systemFont)
{
    return std::make_unique<FreeTypeGlyphs>(*static_cast<SystemFont*>(systemFont));
}
