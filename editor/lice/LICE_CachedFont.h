#pragma once
#include "editor/lice/LICE_IBitmap.h"

#include <cstdint>
#include <vector>

// UTF-8 (len −1: up to the terminating zero) to characters, as the kit's text drawing reads it:
// every malformed byte sequence (a stray or missing continuation byte, an overlong form, a
// surrogate half, a value past U+10FFFF) becomes one U+FFFD and decoding goes on after its
// first byte.
std::vector<std::uint32_t> LICE_DecodeUtf8(const char* text, int len);

// A font the kit draws text with, made from a system font handle (an HFONT on Windows; on other
// systems the handle LICE_CreateSystemFont returns). Glyphs are cached after their first use,
// so drawing a text again rasterises nothing.
//
// [one thread at a time; fonts in the editor's font cache are used from the UI thread only]
class LICE_CachedFont
{
public:
    LICE_CachedFont();
    // Deletes the system font handle when it owns it (flag 0x400 given to SetFromHFont).
    ~LICE_CachedFont();
    LICE_CachedFont(const LICE_CachedFont&) = delete;
    LICE_CachedFont& operator=(const LICE_CachedFont&) = delete;

    // Takes the system font handle. Flags: 0x400 the font owns the handle and deletes it, 0x200
    // it prefers the system's native text drawing where that is allowed (see DrawText). The
    // editor passes 0x600.
    void SetFromHFont(void* font, int flags);
    // Text colour: A in the top byte, then R, G, B.
    void SetTextColor(std::uint32_t argb);

    // Draws UTF-8 text (len −1: up to the terminating zero) into dest within rect. Flags, as the
    // Win32 DrawText values: LICE_DT_CENTER, LICE_DT_RIGHT (otherwise left-aligned), LICE_DT_NOCLIP
    // (otherwise clipped to rect), LICE_DT_CALCRECT (nothing is drawn; rect's right and bottom
    // become left + text width and top + text height), LICE_DT_USEFGALPHA (blend by the text
    // colour's alpha; otherwise the colour is drawn opaque). The text is one line at rect's top.
    // dest may be nullptr with LICE_DT_CALCRECT.
    // Returns the text height in pixels, 0 when nothing could be drawn or measured.
    int DrawText(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect, unsigned flags)
    {
        return DrawUtf8Text(dest, text, len, rect, flags);
    }
#if defined(_WIN32) && !defined(DrawText)
    // <windows.h>, included after this header, renames DrawText calls to DrawTextA or DrawTextW.
    int DrawTextA(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect, unsigned flags)
    {
        return DrawUtf8Text(dest, text, len, rect, flags);
    }
    int DrawTextW(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect, unsigned flags)
    {
        return DrawUtf8Text(dest, text, len, rect, flags);
    }
#endif
    // DrawText under a name no system header renames.
    int DrawUtf8Text(LICE_IBitmap* dest, const char* text, int len, LICE_Rect* rect,
                     unsigned flags);

    // How many glyphs this font has rasterised so far (each character once).
    int GlyphsRasterised() const;

private:
    struct Impl;
    Impl* impl = nullptr;
};
